// The page's recordings, in Debian's chromium (headless) through puppeteer-core:
//   node recording_test.js PAGE.html REPLAY.js NATIVE_REPLAY QUENDAR X11_CLOSE GOLDEN.replay LONG_RECORDING
// - the controls: labelled, below the game area, reached with Tab; keys on
//   them are theirs, and Enter on Save saves without launching the ball;
// - a game played in the page with random keys, moves and presses, its boxes
//   held a random while and dismissed in random ways, one box opened over
//   another: saved with its box open; the file replays with status 0 in the
//   replay tool built for this machine and in the WebAssembly one under
//   Node, with the same output;
// - opened in the page, in place of the game and without reloading, it plays
//   to its end with every check holding, the boxes opening as recorded, the
//   player's input going nowhere; the window (--play) plays it to its end
//   too;
// - a recording the window makes (--record), one written by hand and one of
//   four hours play to their end in the page, one of them dropped on it;
// - recordings that would not play to their end (a damaged line, a check
//   that fails beneath a box, an empty file, random bytes, a large file
//   damaged at its very end) are refused before anything plays, naming the
//   file and the line, the game going on as it was; the large one is read in
//   slices, with its progress shown and the page's memory kept to a few MB.
// Prints one line per failed check and exits 1 if any failed.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const {spawn, spawnSync} = require('child_process');
const {W, H, CAPTION, check, failed, finish, launchChromium, addTestHooks} = require('./harness');

const [pageFile, wasmReplay, nativeReplay, quendar, x11Close, golden, longRecording] =
  process.argv.slice(2);
const url = 'file://' + path.resolve(pageFile);
const windowScript = path.join(__dirname, 'window.sh');
const PLAY_MS = 25000;  // of random play
const seed = Number(process.env.QUENDAR_RECORD_SEED || Date.now() % 1000000);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'quendar-recording-'));

// A small generator of its own, so that a failing run can be repeated with
// QUENDAR_RECORD_SEED.
let state = seed;
function random(n) {
  state = (state * 1103515245 + 12345) % 2147483648;
  return Math.floor(state / 2147483648 * n);
}
const pick = list => list[random(list.length)];
const sleep = ms => new Promise(r => setTimeout(r, ms));

async function waitUntil(test, what, ms = 5000) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (await test()) return;
    await sleep(50);
  }
  throw new Error(`timed out waiting for ${what}`);
}

async function ready(page) {
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module.quendarRecording,
                             {timeout: 30000});
}

async function open(browser) {
  const page = await browser.newPage();
  await page.setViewport({width: 800, height: 700});
  await page.goto(url);
  await ready(page);
  // Writes through the hooks go into the recording too, so that it replays.
  addTestHooks(page);
  page.status = () => page.$eval('#recording-status', e => e.textContent);
  page.client = async (x, y) => {
    const r = await page.evaluate(() => {
      const b = document.getElementById('game').getBoundingClientRect();
      return {left: b.left, top: b.top, k: b.width / 370};
    });
    return {x: r.left + (x + 0.5) * r.k, y: r.top + (y + 0.5) * r.k};
  };
  return page;
}

// Downloads go to a fresh folder each time; returns the file saved there.
async function saving(browser, save) {
  const dir = fs.mkdtempSync(path.join(work, 'download-'));
  const cdp = await browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: dir});
  await save();
  let name;
  await waitUntil(() => {
    name = fs.readdirSync(dir).find(f => !f.endsWith('.crdownload'));
    return name !== undefined;
  }, 'the download', 10000);
  return path.join(dir, name);
}

// Opens a recording in `page` with the file picker, or by dropping it on the
// page; a good one is checked, then shown in place of the game.
async function openRecording(page, file, how = 'picker') {
  if (how === 'picker') {
    const input = await page.$('#recording-file');
    await input.uploadFile(file);
  } else {
    await page.evaluate((name, text) => {
      const data = new DataTransfer();
      data.items.add(new File([text], name));
      document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: data, bubbles: true, cancelable: true}));
    }, path.basename(file), fs.readFileSync(file, 'utf8'));
  }
}

// Plays `file` in `page` to its end; returns the most boxes seen open at once.
async function playsToEnd(page, file, how, poke = false) {
  const name = path.basename(file);
  await page.evaluate(() => { window.sameDocument = true; });
  await openRecording(page, file, how);
  await waitUntil(async () => (await page.status()).startsWith(`Playing back ${name}`),
                  `${name} to be checked and played`, 30000);
  check(`${name} plays in the same page`, await page.evaluate(() => window.sameDocument === true &&
                                                              Module.quendarRecording.watching));
  // The most boxes open at once, counted in the page as they come and go: a
  // box held briefly in the recording is open as briefly here.
  await page.evaluate(() => {
    const area = document.getElementById('area'), isBox = n => n.classList && n.classList.contains('box');
    let open = area.querySelectorAll('.box').length;
    window.mostBoxes_ = open;
    new MutationObserver(records => records.forEach(r => {
      r.addedNodes.forEach(n => { if (isBox(n)) window.mostBoxes_ = Math.max(window.mostBoxes_, ++open); });
      r.removedNodes.forEach(n => { if (isBox(n)) open--; });
    })).observe(area, {childList: true});
  });
  const lastAt = Math.max(0, ...[...fs.readFileSync(file, 'utf8').matchAll(/^at (\d+)$/gm)].map(m => Number(m[1])));
  const end = Date.now() + lastAt + 20000;
  let title = '';
  while (Date.now() < end) {
    title = await page.title();
    if (/has ended|stopped/.test(title)) break;
    // The player's keys, moves and presses must not reach the game: any
    // that did would fail the recording's checks.
    if (poke) {
      const p = await page.client(random(W), random(H));
      await pick([() => page.mouse.move(p.x, p.y), () => page.mouse.click(p.x, p.y),
                  () => page.keyboard.press(pick(['ArrowLeft', 'ArrowRight', 'Enter', 'Escape']))])();
    }
    await sleep(50);
  }
  check(`${name} plays to its end in the page with every check holding`,
        title === `${CAPTION} - the recording has ended`, `title '${title}', ${await page.status()}`);
  check(`${name}: the page says it has ended`, (await page.status()) === `${name}: the recording has ended. Reload the page to play.`,
        await page.status());
  return page.evaluate(() => window.mostBoxes_);
}

// The controls: below the area, labelled, reached with Tab from the game
// area, and keeping their keys.
async function testControls(browser) {
  const page = await open(browser);
  const boxes = await page.evaluate(() => {
    const box = id => {
      const r = document.getElementById(id).getBoundingClientRect();
      return {top: r.top, bottom: r.bottom, width: r.width};
    };
    const label = id => document.getElementById(id).textContent;
    return {game: box('game'), save: box('save-recording'), open: box('open-recording'),
            labels: [label('save-recording'), label('open-recording')]};
  });
  check('the controls are labelled', JSON.stringify(boxes.labels) === '["Save recording","Open recording"]',
        boxes.labels);
  check('the controls are below the game area', boxes.save.top >= boxes.game.bottom &&
        boxes.open.top >= boxes.game.bottom && boxes.save.width > 0, JSON.stringify(boxes));
  check('the game area has the focus', await page.evaluate(() => document.activeElement.id) === 'game');
  await page.keyboard.press('Tab');
  check('Tab reaches Save recording', await page.evaluate(() => document.activeElement.id) === 'save-recording');
  const board = await page.get('Board.Left');
  await page.keyboard.press('ArrowRight');
  await sleep(100);
  check('Right on a control does not reach the game', await page.get('Board.Left') === board);
  const file = await saving(browser, () => page.keyboard.press('Enter'));
  check('Enter on Save recording saves', /^quendar-\d{8}-\d{6}\.replay$/.test(path.basename(file)), file);
  check('Enter on Save recording does not launch', await page.get('Timer1.Enabled') === 0);
  check('a saved recording starts with its header',
        fs.readFileSync(file, 'utf8').startsWith('# Quendar recording, format 1, quendar '));
  await page.keyboard.press('Tab');
  check('Tab reaches Open recording', await page.evaluate(() => document.activeElement.id) === 'open-recording');
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  check('Shift+Tab goes back to the game area', await page.evaluate(() => document.activeElement.id) === 'game');
  await page.keyboard.press('ArrowRight');
  await waitUntil(async () => await page.get('Board.Left') === board + 10, 'Right to reach the game');
  await page.close();
}

// Random play with boxes: returns the file saved at the end, with a box open.
async function playAndSave(browser) {
  const page = await open(browser);
  const began = Date.now();
  let holdUntil = 0, most = 0, dismissed = 0, forced = false;
  const lostBall = async () => {
    if (await page.get('Timer1.Enabled') === 0) {
      await page.keyboard.press('Enter');
      await waitUntil(async () => await page.get('Timer1.Enabled') === 1, 'a launch');
    }
    await page.setAll([['Angle', 90], ['Step', 0], ['OriginY', 386]]);
    await waitUntil(async () => await page.get('boxes') > 0, 'the lost ball\'s box');
  };
  while (Date.now() - began < PLAY_MS || await page.get('boxes') > 0) {
    const boxes = await page.get('boxes');
    most = Math.max(most, boxes);
    if (boxes > 0) {
      // Beneath the first box of its own making, a flame lands on the paddle:
      // a second box over the first.
      if (!forced && boxes === 1) {
        forced = true;
        await page.setAll([['Image2.Left', await page.get('Board.Left')], ['Image2.Top', 326],
                           ['Image2.Visible', 1], ['Timer4.Enabled', 1]]);
        await waitUntil(async () => await page.get('boxes') === 2, 'a box over the box');
        continue;
      }
      if (!holdUntil) holdUntil = Date.now() + random(2500);
      if (Date.now() >= holdUntil) {
        const how = random(3);
        if (how === 0) await page.keyboard.press('Enter');
        else if (how === 1) await page.keyboard.press('Escape');
        else await page.evaluate(n => document.getElementById('quendar-ok-' + n).click(), boxes);
        await waitUntil(async () => await page.get('boxes') < boxes, 'the box to close');
        dismissed++;
        holdUntil = 0;
        continue;
      }
    } else if (!forced && Date.now() - began > 3000) {
      await lostBall();
      continue;
    }
    // Random input; beneath a box, none of the keys that would close it.
    // Off the area's edges too, but not as far as the controls below it.
    const p = await page.client(random(W + 40) - 20, random(H + 20) - 20);
    const keys = boxes ? ['ArrowLeft', 'ArrowRight', 'ArrowUp', 'a'] :
                         ['ArrowLeft', 'ArrowRight', 'ArrowLeft', 'ArrowRight', 'Enter', 'Space', 'ArrowUp', 'a'];
    switch (random(boxes ? 3 : 4)) {
      case 0: await page.mouse.move(p.x, p.y); break;
      case 1: await page.keyboard.press(pick(keys)); break;
      case 2: await page.mouse.move(p.x, p.y, {steps: 3}); break;
      case 3: await page.mouse.click(p.x, p.y, {button: pick(['left', 'left', 'right'])}); break;
    }
    await sleep(20 + random(100));
  }
  check('a box opened over another', most >= 2, `at most ${most}`);
  // Saved with a box open, by a click, which hands the keys back to the box.
  await lostBall();
  const file = await saving(browser, async () => {
    const b = await page.$('#save-recording');
    await b.click();
  });
  const name = path.basename(file);
  const lines = fs.readFileSync(file, 'utf8').split('\n');
  check('the recording ends with a check of the state when saved',
        lines.at(-1) === '' && lines.at(-2).startsWith('expect {'), lines.at(-2));
  check('the recording is saved as quendar-YYYYMMDD-HHMMSS.replay', /^quendar-\d{8}-\d{6}\.replay$/.test(name), name);
  check('the page says where it saved', (await page.status()) === `Saved the game so far as ${name}.`,
        await page.status());
  const top = await page.get('boxes');
  check('a click on Save hands the keys back to the game\'s box',
        await page.evaluate(() => document.activeElement.id) === `quendar-ok-${top}`,
        await page.evaluate(() => document.activeElement.id));
  console.log(`played ${Date.now() - began} ms at random (seed ${seed}): ${dismissed} boxes dismissed, ` +
              `${fs.readFileSync(file, 'utf8').split('\n').length - 1} lines, ${fs.statSync(file).size} bytes`);
  await page.close();
  return file;
}

// The replay tool, natively and as WebAssembly under Node: status 0 and the
// same output.
function replays(file) {
  const name = path.basename(file);
  const wasm = spawnSync(process.execPath, [wasmReplay, file], {encoding: 'utf8', maxBuffer: 1 << 28});
  check(`${name} replays with status 0 in the WebAssembly replay tool`, wasm.status === 0,
        `status ${wasm.status}: ${wasm.stderr}`);
  const native = spawnSync(nativeReplay, [file], {encoding: 'utf8', maxBuffer: 1 << 28});
  check(`${name} replays with status 0 in the replay tool`, native.status === 0,
        `status ${native.status}: ${native.stderr}`);
  check(`${name}: the same output natively and as WebAssembly`, native.stdout === wasm.stdout);
  return native.stdout.split('\n').filter(Boolean);
}

// The window's side, run beside the page's; resolves to whether it passed.
function inWindow(mode, file, seconds) {
  return new Promise(resolve => {
    const child = spawn('bash', [windowScript, mode, quendar, x11Close, file, String(seconds)],
                        {stdio: ['ignore', 'pipe', 'pipe']});
    let out = '';
    child.stdout.on('data', d => { out += d; });
    child.stderr.on('data', d => { out += d; });
    child.on('close', status => {
      process.stdout.write(out);
      check(`the window ${mode === 'play' ? 'plays ' + path.basename(file) : 'records a game'}`,
            status === 0, `status ${status}`);
      resolve(status === 0);
    });
  });
}

// A copy of `file` with lines changed: `edit(lines)` returns the new lines.
function variant(file, name, edit) {
  const lines = fs.readFileSync(file, 'utf8').split('\n');
  const out = path.join(work, name);
  fs.writeFileSync(out, edit(lines).join('\n'));
  return out;
}

// The script lines (from 1) of the expects that run beneath a box: the
// replay prints an ending's text with the first line run beneath its box.
function expectsBeneathABox(file, output) {
  const lines = fs.readFileSync(file, 'utf8').split('\n');
  const found = [];
  let depth = 0, printed = 1;  // output line 0 is the state at start-up
  lines.forEach((line, i) => {
    const command = line.replace(/#.*/, '').trim();
    if (!command) return;
    depth += JSON.parse(output[printed++]).messages.length;
    if (command.startsWith('expect ') && depth > 0) found.push(i + 1);
    if (command === 'dismiss') depth--;
  });
  return found;
}

// Memory the page's WebAssembly holds, in bytes.
const heap = page => page.evaluate(() => HEAP8.length);

// refused(page, file, line, why): opening `file` is refused before anything
// plays, naming it and the line, and the game in the page goes on as it was.
async function refused(page, file, line, why, how = 'picker') {
  const name = path.basename(file);
  await page.evaluate(() => { window.sameDocument = true; });
  const board = await page.get('Board.Left');
  await openRecording(page, file, how);
  await waitUntil(async () => (await page.status()).startsWith('Cannot play'), `${name} refused`, 60000);
  const said = await page.status();
  check(`${name} is refused, naming the file and line`,
        said.startsWith(`Cannot play '${name}' line ${line}: `) && why.test(said), said);
  check(`${name}: the game goes on as it was`,
        await page.evaluate(() => window.sameDocument === true && !Module.quendarRecording.watching) &&
        await page.get('Board.Left') === board && (await page.title()) === CAPTION, await page.title());
  await page.keyboard.press('ArrowRight');
  await waitUntil(async () => await page.get('Board.Left') === board + 10, `the game to take keys after ${name}`);
  await page.keyboard.press('ArrowLeft');
}

async function testBadRecordings(browser, file, output) {
  const page = await open(browser);
  const damaged = variant(file, 'damaged.replay', lines => {
    lines[9] = 'tick Timer9';
    return lines;
  });
  await refused(page, damaged, 10, /unknown timer 'Timer9'/, 'drop');

  // A check that fails beneath a box: the whole recording is run first, so
  // it is refused there too, before anything plays.
  const beneath = expectsBeneathABox(file, output);
  if (check('the recording has a check beneath a box', beneath.length > 0)) {
    const line = beneath[0];
    const desync = variant(file, 'desync.replay', lines => {
      lines[line - 1] = lines[line - 1].replace('{"t":', '{"t":1');
      return lines;
    });
    await refused(page, desync, line, /the game differs from the recording/);
  }
  fs.writeFileSync(path.join(work, 'empty.replay'), '');
  await refused(page, path.join(work, 'empty.replay'), 1, /empty, not a Quendar recording/);
  const noise = path.join(work, 'noise.replay');
  let bits = 12345;
  fs.writeFileSync(noise, Buffer.from(Array.from({length: 1 << 20}, () => (bits = (bits * 1103515245 + 12345) & 0x7fffffff) >> 16 & 255)));
  await refused(page, noise, 1, /not a Quendar recording|line longer than|NUL byte/);

  // Twenty megabytes that read well to their last line: read in slices, the
  // progress shown, and refused at that line with the page's memory as it was.
  const large = path.join(work, 'large.replay');
  const comment = '#' + 'x'.repeat(99) + '\n';
  const count = Math.floor((20 << 20) / comment.length);
  fs.writeFileSync(large, '# Quendar recording, format 1, quendar 2.0\nhold dismiss\n' +
                   comment.repeat(count) + 'tick Timer9\n');
  const before = await heap(page);
  await page.evaluate(() => {
    window.progress = [];
    new MutationObserver(() => window.progress.push(document.getElementById('recording-status').textContent))
      .observe(document.getElementById('recording-status'), {childList: true, characterData: true, subtree: true});
  });
  await refused(page, large, count + 3, /unknown timer 'Timer9'/);
  const progress = await page.evaluate(() => window.progress.filter(t => t.startsWith('Checking')));
  check('a large recording is checked in slices, with its progress shown',
        new Set(progress).size >= 3, progress.slice(0, 5).join(' | '));
  const grown = (await heap(page)) - before;
  check('a large recording leaves the page\'s memory as it was', grown <= 4 << 20, `grew ${grown} bytes`);
  await page.close();
}

// A recording of four hours opens in the page, checked whole and shown from
// its start, in the page's memory of a few MB.
async function testLongRecording(browser) {
  const file = path.join(work, 'four-hours.replay');
  const made = spawnSync(longRecording, ['4', file, '11'], {encoding: 'utf8'});
  if (!check('a four-hour recording is made', made.status === 0, made.stderr)) return;
  const page = await open(browser);
  const before = await heap(page);
  await playsToStart(page, file);
  const grown = (await heap(page)) - before;
  check('the four-hour recording plays in the page\'s memory', grown <= 4 << 20, `grew ${grown} bytes`);
  await page.close();
}

async function playsToStart(page, file) {
  const name = path.basename(file);
  await openRecording(page, file);
  await waitUntil(async () => (await page.status()).startsWith(`Playing back ${name}`),
                  `${name} to be checked and played`, 60000);
  const skull = await page.get('Image1.Left');
  await waitUntil(async () => await page.get('Image1.Left') !== skull, `${name}'s skull to move`);
  check(`${name} plays in the page`, (await page.title()) === `${CAPTION} - playing back ${name}`,
        await page.title());
}

(async () => {
  const browser = await launchChromium({protocolTimeout: 60000});
  try {
    await testControls(browser);
    const recorded = await playAndSave(browser);
    const output = replays(recorded);

    // The window plays the page's recording and records one of its own
    // while the page plays the page's.
    const windowRecording = path.join(work, 'window.replay');
    const played = inWindow('play', recorded, PLAY_MS / 1000 + 60);
    const made = inWindow('record', windowRecording, 0);
    const page = await open(browser);
    const most = await playsToEnd(page, recorded, 'picker', true);
    check('the boxes open as recorded, one over another', most >= 2, `at most ${most}`);
    check('the recording ends with its box still open', await page.get('boxes') > 0);
    await Promise.all([played, made]);

    if (fs.existsSync(windowRecording)) {
      replays(windowRecording);
      await playsToEnd(page, windowRecording, 'drop');
    }
    await playsToEnd(page, golden, 'picker');
    await page.close();
    await testBadRecordings(browser, recorded, output);
    await testLongRecording(browser);
  } catch (e) {
    check('the test ran', false, e.stack);
  } finally {
    await browser.close();
  }
  if (failed()) console.log(`the files are in ${work}`);
  else fs.rmSync(work, {recursive: true, force: true});
  finish(` (seed ${seed})`);
})();
