// The page in headless chromium beside the floor page, watched from outside:
//   node web_probe.js --results=FILE PAGE.html FLOOR.html
// CPU of all the browser's processes (from /proc) while the ball rests and
// while it flies, the game's page and the floor page turn about, each in a
// fresh browser; the time from opening the file in a warm browser to the
// first painted frame; the file's size.
'use strict';

const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');

const args = process.argv.slice(2);
const results = (args.find(a => a.startsWith('--results=')) || '').slice(10);
const [pageFile, floorFile] = args.filter(a => !a.startsWith('--'));
const SECONDS = Number(process.env.WEB_PROBE_SECONDS || 4);
const ROUNDS = Number(process.env.WEB_PROBE_ROUNDS || 5);

function figure(name, value) {
  console.log(`  ${name} ${value.toFixed(3)}`);
  if (results) fs.appendFileSync(results, `${name} ${value}\n`);
}

// CPU time in ns of a process and everything below it: the sum over their
// threads of /proc/PID/task/TID/schedstat, which counts in nanoseconds where
// /proc/PID/stat counts in 10 ms ticks, too coarse for a page at rest.
function treeNs(root) {
  const parents = new Map();
  for (const pid of fs.readdirSync('/proc').filter(d => /^\d+$/.test(d))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      parents.set(Number(pid), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch { /* gone meanwhile */ }
  }
  let sum = 0;
  for (const pid of parents.keys()) {
    let p = pid;
    while (p > 1 && p !== root) p = parents.get(p);
    if (p !== root) continue;
    try {
      for (const tid of fs.readdirSync(`/proc/${pid}/task`))
        sum += Number(fs.readFileSync(`/proc/${pid}/task/${tid}/schedstat`, 'utf8').split(' ')[0]);
    } catch { /* gone meanwhile */ }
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
  const before = treeNs(pid), start = process.hrtime.bigint();
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    await during();
    await sleep(100);
  }
  const elapsed = Number(process.hrtime.bigint() - start) / 1e9;
  return 100 * (treeNs(pid) - before) / 1e9 / elapsed;
}

async function opened(browser, file) {
  const page = await browser.newPage();
  await page.setViewport({width: 800, height: 700});
  await page.goto('file://' + path.resolve(file));
  await sleep(2000);  // past start-up
  return page;
}

const median = v => {
  const s = [...v].sort((a, b) => a - b), n = s.length;
  return n % 2 ? s[(n - 1) / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
};

// One fresh browser: `seconds` at rest 2 s after opening, then `seconds` in
// flight, launch after launch (a box that ends a flight is dismissed with
// Enter and the ball launched again at once). The floor page has no boxes,
// and its ball flies from the first Enter on.
async function restAndFlight(file) {
  const browser = await launch();
  const page = await opened(browser, file);
  const rest = await cpu(browser, SECONDS);
  const fly = async () => {
    const box = await page.evaluate(() => !!document.querySelector('.box'));
    await page.keyboard.press('Enter');
    if (box) await page.keyboard.press('Enter');
  };
  await fly();
  const flight = await cpu(browser, SECONDS, fly);
  await browser.close();
  return {rest, flight};
}

(async () => {
  figure('web.size_kb', fs.statSync(pageFile).size / 1000);

  // Turn about, so that both meet the same weather on a shared machine.
  const runs = {game: {rest: [], flight: []}, floor: {rest: [], flight: []}};
  for (let round = 1; round <= ROUNDS; round++) {
    for (const [name, file] of [['game', pageFile], ['floor', floorFile]]) {
      const {rest, flight} = await restAndFlight(file);
      runs[name].rest.push(rest);
      runs[name].flight.push(flight);
      console.log(`round ${round} ${name}: rest ${rest.toFixed(2)} %, flight ${flight.toFixed(2)} % of a core`);
    }
  }
  for (const name of ['game', 'floor'])
    for (const what of ['rest', 'flight']) figure(`web.${name}.${what}_pct`, median(runs[name][what]));
  for (const what of ['rest', 'flight'])
    figure(`web.${what}_ratio`, median(runs.game[what]) / median(runs.floor[what]));

  // Opening the file in a warm browser: navigation start to the first
  // painted frame, median of 7; the floor page's for context.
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
  figure('web.floor.first_frame_ms', await firstFrame(floorFile));
})().catch(e => {
  console.error(e);
  process.exit(1);
});
