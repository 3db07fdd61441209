// The page in a second browser, Debian's firefox-esr, headless, through its
// Marionette port:
//   node firefox_test.js PAGE.html FIREFOX
// Prints one line per failed check and exits 1 if any failed; 77 (skipped)
// where firefox cannot start.
'use strict';

const path = require('path');
const {W, H, CAPTION, check, finish} = require('./harness');
const {startFirefox} = require('./marionette');

const [pageFile, firefox] = process.argv.slice(2);

async function main(m) {
  const get = name => m.run('return Module.quendarTest.get(arguments[0]);', name);
  const setAll = pairs => m.run('arguments[0].forEach(([n, v]) => Module.quendarTest.set(n, v));', pairs);
  const waitUntil = async (test, what, ms = 5000) => {
    const end = Date.now() + ms;
    while (Date.now() < end) {
      if (await test()) return;
      await new Promise(r => setTimeout(r, 20));
    }
    throw new Error(`timed out waiting for ${what}`);
  };
  const set = async (name, value) => {
    await setAll([[name, value]]);
    await waitUntil(async () => await get(name) === value, `${name} = ${value}`);
  };
  const focus = () => m.run('return document.activeElement.id;');

  await m.send('WebDriver:Navigate', {url: 'file://' + path.resolve(pageFile)});
  await waitUntil(() => m.run(`return typeof Module !== 'undefined' && !!Module.calledRun &&
                                      performance.getEntriesByName('quendar-first-frame').length > 0;`),
                  'the game to start', 30000);
  const firstFrame = await m.run(`return performance.getEntriesByName('quendar-first-frame')[0].startTime;`);
  console.log(`first frame at ${firstFrame.toFixed(0)} ms (firefox)`);

  check('title', await m.value('WebDriver:GetTitle') === CAPTION);

  // The area's pixels at scale 1: the game's colours on the canvas, and the
  // same on the screen, pixel for pixel.
  for (const t of [2, 3, 5]) await set(`Timer${t}.Enabled`, 0);
  await setAll([['Image1.Left', 58], ['Image1.Top', 62]]);
  await waitUntil(async () => await get('Image1.Top') === 62, 'the skull in place');
  const fit = await m.run(`const g = document.getElementById('game'), b = g.getBoundingClientRect();
    return {ratio: devicePixelRatio, scale: Module.quendarTest.get('scale'), width: b.width, height: b.height,
            canvas: [g.width, g.height]};`);
  check('scale 1 in an 800 by 700 window', fit.ratio === 1 && fit.scale === 1 && fit.width === W &&
        fit.height === H && fit.canvas[0] === W && fit.canvas[1] === H, JSON.stringify(fit));
  const pixel = (x, y) => m.run(`return [...document.getElementById('game').getContext('2d')
    .getImageData(arguments[0], arguments[1], 1, 1).data.slice(0, 3)];`, x, y);
  const colours = [['paddle top row', 9, 362, [233, 0, 16]], ['paddle middle row', 60, 372, [9, 0, 178]],
                   ['resting ball', 58 + 3, 355 + 3, [0, 0, 128]], ['ball corner', 58, 355, [192, 192, 192]],
                   ['skull frame', 58, 62, [0, 0, 0]], ['background', 300, 300, [192, 192, 192]],
                   ['life bar', 5, 385, [0, 0, 0]]];
  for (const [what, x, y, want] of colours) {
    const got = await pixel(x, y);
    check(`${what} at (${x}, ${y})`, got.every((v, i) => Math.abs(v - want[i]) <= 1), `${got}`);
  }
  const game = await m.element('#game');
  const shot = await m.value('WebDriver:TakeScreenshot', {id: game, full: false, hash: false, scroll: true});
  const differ = await m.value('WebDriver:ExecuteAsyncScript', {script: `
    const [png, done] = arguments;
    const img = new Image();
    img.onload = () => {
      const c = document.createElement('canvas');
      c.width = img.naturalWidth;
      c.height = img.naturalHeight;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      const s = g.getImageData(0, 0, 370, 392).data;
      const d = document.getElementById('game').getContext('2d').getImageData(0, 0, 370, 392).data;
      let n = 0, first = '';
      for (let i = 0; i < d.length; i += 4)
        if ([0, 1, 2].some(o => s[i + o] !== d[i + o])) {
          n++;
          first = first || ((i / 4) % 370) + ', ' + Math.floor(i / 4 / 370);
        }
      done({size: [img.naturalWidth, img.naturalHeight], n, first});
    };
    img.src = 'data:image/png;base64,' + png;`, args: [shot]});
  check('the screen shows the canvas pixel for pixel', differ.n === 0 && differ.size[0] === W &&
        differ.size[1] === H, JSON.stringify(differ));

  // Steering with the keys, then Enter launches.
  await m.run(`document.getElementById('game').focus();`);
  await m.keys('\uE014');  // Right
  await waitUntil(async () => await get('Board.Left') === 18, 'Right to move the paddle');
  check('the resting ball rides the paddle', await get('Ball.Left') === 68);
  await m.keys('\uE012', '\uE012');  // Left twice: 8, then past the edge to -2
  await waitUntil(async () => await get('Board.Left') === -2, 'Left to move the paddle');
  await m.keys('\uE007');  // Enter
  await waitUntil(async () => await get('Timer1.Enabled') === 1, 'Enter to launch');

  // A lost ball's box, dismissed by a click on OK; then another, by Return.
  const loseBall = async () => {
    await setAll([['Angle', 90], ['Step', 0], ['OriginY', 386], ['Timer1.Enabled', 1]]);
    await waitUntil(async () => await get('boxes') === 1, 'the lost ball\'s box');
  };
  await loseBall();
  const box = await m.run(`const b = document.getElementById('quendar-box-1');
    return {caption: b.querySelector('.caption').textContent, text: b.querySelector('.text').textContent,
            role: b.getAttribute('role')};`);
  check('the box', box.caption === 'Quendar' && box.text === 'Game Over' && box.role === 'alertdialog',
        JSON.stringify(box));
  check('OK has the focus', await focus() === 'quendar-ok-1', await focus());
  await m.send('WebDriver:ElementClick', {id: await m.element('#quendar-ok-1')});
  await waitUntil(async () => await get('boxes') === 0, 'a click on OK to dismiss');
  check('the box is gone', await m.run(`return !document.getElementById('quendar-box-1');`));
  check('focus back on the game', await focus() === 'game', await focus());

  // The lost ball back on the paddle first, lest it launch from below the
  // window and be lost again at once.
  await m.keys('\uE014');
  await waitUntil(async () => await get('Ball.Top') === 355, 'the ball back on the paddle');
  await m.keys('\uE007');
  await waitUntil(async () => await get('Timer1.Enabled') === 1, 'Enter to launch again');
  await loseBall();
  await m.keys('\uE006');  // Return
  await waitUntil(async () => await get('boxes') === 0, 'Return to dismiss');
  check('Return does not launch through the box', await get('Timer1.Enabled') === 0);
}

(async () => {
  let browser;
  try {
    browser = await startFirefox(firefox, {width: 800, height: 700});
  } catch (e) {
    if (e.cannotStart) {
      console.log(`SKIP firefox cannot start: ${e.message}`);
      process.exit(77);
    }
    console.log(`FAIL ${e.message}`);
    process.exit(1);
  }
  try {
    await main(browser.marionette);
  } catch (e) {
    check('firefox', false, e.stack);
  } finally {
    await browser.stop();
  }
  finish();
})();
