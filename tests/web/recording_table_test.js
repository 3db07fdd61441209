// The recordings of tests/recordings/expected.tsv opened in the page with its
// file picker, each in a page of its own, in Debian's chromium (headless):
//   node recording_table_test.js PAGE.html CASES.sh EXPECTED.tsv
// One that plays runs to its end, and the title and the status say so. One
// that is refused says "Cannot play 'FILE' line N: why" before anything plays,
// and the game goes on, title and all, taking keys.
// Prints one line per recording and exits 1 if any check failed.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const {spawnSync} = require('child_process');
const {CAPTION, check, failed, finish, launchChromium, addTestHooks} = require('./harness');

const [pageFile, casesScript, table] = process.argv.slice(2);
const url = 'file://' + path.resolve(pageFile);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'quendar-table-'));

const rows = fs.readFileSync(table, 'utf8').split('\n')
  .filter(line => line && !line.startsWith('#'))
  .map(line => {
    const [file, status, message, title] = line.split('\t');
    return {file, status, message, title};
  });

async function open(browser) {
  const page = await browser.newPage();
  await page.setViewport({width: 800, height: 700});
  await page.goto(url);
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module.quendarRecording,
                             {timeout: 30000});
  addTestHooks(page);
  page.status = () => page.$eval('#recording-status', e => e.textContent);
  return page;
}

async function play(browser, row) {
  const page = await open(browser);
  const before = failed();
  const mark = () => (failed() === before ? 'ok  ' : 'FAIL');
  const board = await page.get('Board.Left');
  const input = await page.$('#recording-file');
  await input.uploadFile(path.join(work, row.file));
  if (row.status === '0') {
    await page.waitUntil(async () => (await page.title()) === row.title, `${row.file} to play to its end`,
                         30000).catch(() => {});
    const title = await page.title();
    check(`${row.file} plays to its end`, title === row.title, `title '${title}', ${await page.status()}`);
    const said = await page.status();
    check(`${row.file}: the page says it has ended`,
          said === `${row.file}: the recording has ended. Reload the page to play.`, said);
    console.log(`${mark()} ${row.file}: played to its end ('${title}')`);
  } else {
    await page.waitUntil(async () => (await page.status()).startsWith('Cannot play'), `${row.file} refused`,
                         30000).catch(() => {});
    const said = (await page.status()).split('\n')[0];
    check(`${row.file} is refused as the table says`, said === `Cannot play '${row.file}' ${row.message}`,
          `said '${said}'`);
    const title = await page.title();
    check(`${row.file}: the title stays the game's`, title === CAPTION, title);
    check(`${row.file}: nothing plays`, await page.evaluate(() => !Module.quendarRecording.watching));
    await page.keyboard.press('ArrowRight');
    await page.waitUntil(async () => await page.get('Board.Left') === board + 10,
                         `the game to take keys after ${row.file}`).catch(() => {});
    check(`${row.file}: the game goes on, taking keys`, await page.get('Board.Left') === board + 10);
    console.log(`${mark()} ${row.file}: ${said}`);
  }
  await page.close();
}

(async () => {
  const made = spawnSync('bash', [casesScript, work], {encoding: 'utf8'});
  if (!check('the recordings are made', made.status === 0, made.stderr)) finish();
  const browser = await launchChromium();
  try {
    for (const row of rows) await play(browser, row);
  } catch (e) {
    check('the test ran', false, e.stack);
  } finally {
    await browser.close();
  }
  if (failed()) console.log(`the files are in ${work}`);
  else fs.rmSync(work, {recursive: true, force: true});
  finish();
})();
