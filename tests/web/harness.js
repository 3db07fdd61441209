// What the page's tests share: their checks and the tally, the game's
// layout as the page shows it, and Debian's chromium started headless
// through puppeteer-core.
'use strict';

const layout = {
  W: 370, H: 392,
  BAR_TOP: 380, LABEL_LEFT: 130, LABEL_WIDTH: 119,
  CAPTION: 'Korvel Software - Quendar 2.0',
};

let failures = 0;

// Prints one line for a check that failed; the run goes on. Returns `ok`.
function check(what, ok, detail = '') {
  if (!ok) {
    failures++;
    console.log(`FAIL ${what}${detail ? ': ' + detail : ''}`);
  }
  return ok;
}

const failed = () => failures;

// Prints the tally and ends the process: 1 if any check failed.
function finish(note = '') {
  console.log(failures ? `${failures} check(s) failed${note}` : 'all checks passed');
  process.exit(failures ? 1 : 0);
}

// Required here, so that a test without a browser of its own needs none.
function launchChromium({protocolTimeout = 30000} = {}) {
  let puppeteer;
  try {
    puppeteer = require('puppeteer-core');
  } catch (e) {
    console.log('FAIL puppeteer-core is missing: run scripts/install-deps.sh test (npm ci in tests/web/)');
    process.exit(1);
  }
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    protocolTimeout,
    args: ['--no-sandbox', '--disable-gpu', '--font-render-hinting=none'],
  });
}

// The skull's steps (of 2 px, along x) since the moment the page noted as
// window[mark] = {at: performance.now(), left: Image1.Left}, sampled in the
// page every 10 ms until it has moved and `ms` have passed (20 s at most), as
// [{ms, steps}]: the game's pace on the page's own clock, whatever the
// latency between this process and the page.
const skullSteps = (page, mark, ms = 500) => page.evaluate((mark, ms) => new Promise(resolve => {
  const samples = [], end = performance.now() + 20000;
  const look = () => {
    const now = performance.now(), from = window[mark];
    if (from) {
      const steps = Math.abs(Module.quendarTest.get('Image1.Left') - from.left) / 2;
      samples.push({ms: Math.round(now - from.at), steps});
      if (steps > 0 && now - from.at >= ms) return resolve(samples);
    }
    if (now > end) return resolve(samples);
    setTimeout(look, 10);
  };
  look();
}), mark, ms);

// The first sample with more steps than the time allows: one a period
// (50 ms), one for what was left of the period the game stood still in, and
// one for the grain of the clocks. A burst is dozens.
const burstIn = samples => samples.find(s => s.steps > Math.floor(s.ms / 50) + 2);

// Gives a puppeteer page the game's test hooks: get(name); set(name, value),
// which waits until the game's loop has taken it; setAll(pairs), writes that
// land together before any timer runs; and waitUntil(test, what, ms).
function addTestHooks(page) {
  page.get = name => page.evaluate(n => Module.quendarTest.get(n), name);
  page.set = async (name, value) => {
    await page.evaluate((n, v) => Module.quendarTest.set(n, v), name, value);
    await page.waitUntil(async () => (await page.get(name)) === value, `${name} = ${value}`);
  };
  page.setAll = pairs => page.evaluate(ps => ps.forEach(([n, v]) => Module.quendarTest.set(n, v)), pairs);
  page.waitUntil = async (test, what, ms = 5000) => {
    const end = Date.now() + ms;
    while (Date.now() < end) {
      if (await test()) return true;
      await new Promise(r => setTimeout(r, 20));
    }
    throw new Error(`timed out waiting for ${what}`);
  };
  return page;
}

module.exports = {...layout, check, failed, finish, launchChromium, addTestHooks, skullSteps, burstIn};
