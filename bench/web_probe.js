// The page in headless chromium, watched from outside:
//   node web_probe.js --results=FILE PAGE.html REFERENCE.html
// CPU of all the browser's processes (from /proc) while the game rests and
// while the ball flies, beside a reference page; the time from opening the
// file in a warm browser to the first painted frame; the file's size.
'use strict';

const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');

const args = process.argv.slice(2);
const results = (args.find(a => a.startsWith('--results=')) || '').slice(10);
const [pageFile, referenceFile] = args.filter(a => !a.startsWith('--'));
const SECONDS = Number(process.env.WEB_PROBE_SECONDS || 10);
const TICKS = 100;  // clock ticks a second, as /proc counts them on Linux

function figure(name, value) {
  console.log(`  ${name} ${value.toFixed(3)}`);
  if (results) fs.appendFileSync(results, `${name} ${value}\n`);
}

// CPU ticks of a process and everything below it.
function treeTicks(root) {
  const parents = new Map(), ticks = new Map();
  for (const pid of fs.readdirSync('/proc').filter(d => /^\d+$/.test(d))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(pid), Number(f[1]));
      ticks.set(Number(pid), Number(f[11]) + Number(f[12]));
    } catch { /* gone meanwhile */ }
  }
  let sum = 0;
  for (const [pid, t] of ticks) {
    for (let p = pid; p > 1; p = parents.get(p))
      if (p === root) { sum += t; break; }
  }
  return sum;
}

const sleep = ms => new Promise(r => setTimeout(r, ms));

async function launch() {
  return puppeteer.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
                           args: ['--no-sandbox', '--disable-gpu'], protocolTimeout: 60000});
}

// Percent of a core the whole browser takes over `seconds`, while `during`
// runs every 100 ms.
async function cpu(browser, seconds, during = async () => {}) {
  const pid = browser.process().pid;
  const before = treeTicks(pid), start = process.hrtime.bigint();
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    await during();
    await sleep(100);
  }
  const elapsed = Number(process.hrtime.bigint() - start) / 1e9;
  return 100 * (treeTicks(pid) - before) / TICKS / elapsed;
}

async function opened(browser, file) {
  const page = await browser.newPage();
  await page.setViewport({width: 800, height: 700});
  await page.goto('file://' + path.resolve(file));
  await sleep(2000);  // past start-up
  return page;
}

(async () => {
  figure('web.size_kb', fs.statSync(pageFile).size / 1000);

  // One fresh browser for each, so that nothing else counts.
  let browser = await launch();
  await opened(browser, referenceFile);
  const reference = await cpu(browser, SECONDS);
  await browser.close();

  browser = await launch();
  const page = await opened(browser, pageFile);
  const rest = await cpu(browser, SECONDS);
  // Launch after launch: a box that ends a flight is dismissed and the ball
  // launched again at once.
  const fly = async () => {
    const box = await page.evaluate(() => !!document.querySelector('.box'));
    await page.keyboard.press('Enter');
    if (box) await page.keyboard.press('Enter');
  };
  await fly();
  const flight = await cpu(browser, SECONDS, fly);
  await browser.close();

  figure('web.reference.cpu_pct', reference);
  figure('web.cpu.rest_pct', rest);
  figure('web.cpu.flight_pct', flight);
  figure('web.cpu.rest_ratio', rest / reference);
  figure('web.cpu.flight_ratio', flight / reference);

  // Opening the file in a warm browser: navigation start to the first
  // painted frame, median of 7; the reference page's for context.
  const firstFrame = async file => {
    const warm = await launch();
    await opened(warm, file);
    const times = [];
    for (let i = 0; i < 7; i++) {
      const tab = await warm.newPage();
      await tab.goto('file://' + path.resolve(file));
      times.push(await tab.evaluate(() => new Promise(resolve => {
        const seen = () => performance.getEntriesByName('first-contentful-paint')[0];
        const poll = () => seen() ? resolve(seen().startTime) : setTimeout(poll, 20);
        poll();
      })));
      await tab.close();
    }
    await warm.close();
    return times.sort((a, b) => a - b)[3];
  };
  figure('web.first_frame_ms', await firstFrame(pageFile));
  figure('web.reference.first_frame_ms', await firstFrame(referenceFile));
})().catch(e => {
  console.error(e);
  process.exit(1);
});
