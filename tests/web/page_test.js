// The page in Debian's chromium, headless, driven through puppeteer-core:
//   node page_test.js PAGE.html ASSETS_DIR
// Prints one line per failed check and exits 1 if any failed.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');
const {W, H, BAR_TOP, LABEL_LEFT, LABEL_WIDTH, check, launchChromium, finish, addTestHooks, skullSteps,
       burstIn} = require('./harness');

const [pageFile, assetsDir] = process.argv.slice(2);

// The flame's mask from its XPM source: true where the picture is transparent.
function flameMask() {
  const lines = [...fs.readFileSync(path.join(assetsDir, 'flame.xpm'), 'utf8').matchAll(/"([^"]*)"/g)]
    .map(m => m[1]);
  const [w, h, colours] = lines[0].split(/\s+/).map(Number);
  const none = lines.slice(1, 1 + colours).filter(l => l.endsWith(' c None')).map(l => l[0]);
  const rows = lines.slice(1 + colours, 1 + colours + h);
  return {w, h, transparent: (x, y) => none.includes(rows[y][x])};
}

async function open(browser, url, scale = 1, size = {width: 800, height: 700}) {
  const page = await browser.newPage();
  await page.setViewport({...size, deviceScaleFactor: scale});
  await page.goto(url);
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module.calledRun &&
                                   document.title !== '', {timeout: 30000});
  addTestHooks(page);
  // Device pixels of the canvas, as [r, g, b] by (x, y).
  page.pixels = async () => {
    const {w, h, data} = await page.evaluate(() => {
      const c = document.getElementById('game');
      const u = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      let s = '';
      for (let i = 0; i < u.length; i += 0x8000) s += String.fromCharCode.apply(null, u.subarray(i, i + 0x8000));
      return {w: c.width, h: c.height, data: btoa(s)};
    });
    const bytes = Buffer.from(data, 'base64');
    return {w, h, at: (x, y) => [...bytes.subarray((y * w + x) * 4, (y * w + x) * 4 + 3)]};
  };
  // Where a game-area point is on the page, in CSS pixels.
  page.client = async (x, y) => {
    const r = await page.evaluate(() => {
      const b = document.getElementById('game').getBoundingClientRect();
      return {left: b.left, top: b.top, width: b.width};
    });
    const k = r.width / W;
    return {x: r.left + (x + 0.5) * k, y: r.top + (y + 0.5) * k};
  };
  return page;
}

// A scene that holds still: the skull's and the flame's timers stopped.
async function still(page) {
  for (const t of [2, 3, 5]) await page.set(`Timer${t}.Enabled`, 0);
}

const same = (a, b, tolerance = 0) => a.every((v, i) => Math.abs(v - b[i]) <= tolerance);
const SILVER = [192, 192, 192], BLACK = [0, 0, 0], YELLOW = [255, 255, 0];
const isLime = p => p[1] > 100 && p[1] > p[0] + 60 && p[2] < 100;
const isDarkOnYellow = p => p[2] < 100 && p[0] < 200;

async function testTitleFocusAndPlace(browser, url) {
  const page = await open(browser, url);
  check('title', (await page.title()) === 'Korvel Software - Quendar 2.0', await page.title());
  check('the game area has the focus', await page.evaluate(() => document.activeElement.id) === 'game');
  const r = await page.evaluate(() => {
    const b = document.getElementById('game').getBoundingClientRect();
    return {left: b.left, top: b.top, width: b.width, height: b.height,
            below: document.body.getBoundingClientRect().bottom - b.bottom,
            vw: document.documentElement.clientWidth, vh: document.documentElement.clientHeight};
  });
  check('game area is 370 by 392', r.width === W && r.height === H, JSON.stringify(r));
  // The area and the lines below it together, placed on whole pixels.
  check('game area is centred', Math.abs(2 * r.left + r.width - r.vw) <= 2 &&
        Math.abs(2 * r.top + r.height + r.below - r.vh) <= 2, JSON.stringify(r));
  const cursors = await page.evaluate(() => getComputedStyle(document.getElementById('game')).cursor);
  check('pointer hidden over the game area', cursors === 'none', cursors);
  // A right press is a press like any other, with no menu over the game.
  check('no context menu over the game area', await page.evaluate(() =>
    !document.getElementById('game').dispatchEvent(new MouseEvent('contextmenu', {cancelable: true}))));
  await page.close();
}

async function testPictures(browser, url) {
  const page = await open(browser, url);
  await still(page);
  await page.setAll([['Image1.Left', 58], ['Image1.Top', 62], ['Ball.Left', 200], ['Ball.Top', 250]]);
  await page.set('Ball.Top', 250);
  const px = await page.pixels();
  check('background is silver', same(px.at(300, 300), SILVER), px.at(300, 300));

  // The paddle: 15 one-colour stripes, green 0, red and blue as listed.
  const stripes = [[233, 16], [213, 30], [190, 46], [165, 65], [139, 84], [112, 103], [86, 122],
                   [62, 139], [40, 155], [22, 168], [9, 178], [22, 168], [40, 155], [62, 139], [86, 122]];
  stripes.forEach(([r, b], row) => {
    for (let x = 8; x < 8 + 105; x++) {
      const p = px.at(x, 362 + row);
      if (!same(p, [r, 0, b], 1)) { check(`paddle row ${row} at x ${x}`, false, `${p}`); break; }
    }
  });
  check('paddle box ends at 113', same(px.at(113, 362), SILVER), px.at(113, 362));

  // The ball: a navy disc whose white corners let the background through.
  check('ball centre is navy', same(px.at(203, 253), [0, 0, 128]), px.at(203, 253));
  for (const [x, y] of [[200, 250], [206, 250], [200, 256], [206, 256], [201, 250]])
    check(`ball corner (${x}, ${y}) shows the background`, same(px.at(x, y), SILVER), px.at(x, y));

  // The skull: a 79 by 79 square in a black frame at the top of its 79 by 80 box.
  for (const [x, y] of [[58, 62], [136, 62], [58, 140]])
    check(`skull frame at (${x}, ${y})`, same(px.at(x, y), BLACK), px.at(x, y));
  check('skull box bottom row is background', same(px.at(80, 141), SILVER), px.at(80, 141));
  check('skull inside is silver field', same(px.at(61, 65), SILVER), px.at(61, 65));

  // The flame over the skull: its masked pixels show the skull beneath.
  await page.set('Image2.Left', 58 + 25);
  await page.set('Image2.Top', 62 + 40);
  await page.set('Image2.Visible', 1);
  const withFlame = await page.pixels();
  const mask = flameMask();
  let through = 0, covered = 0, bad = '';
  for (let y = 0; y < mask.h; y++)
    for (let x = 0; x < mask.w; x++) {
      const gx = 83 + x, gy = 102 + y;
      if (mask.transparent(x, y)) {
        if (same(withFlame.at(gx, gy), px.at(gx, gy))) through++;
        else bad = bad || `(${gx}, ${gy})`;
      } else if (!same(withFlame.at(gx, gy), px.at(gx, gy))) covered++;
    }
  check('flame transparent pixels show the skull', bad === '', `first differing ${bad}`);
  check('flame is drawn', covered > 100 && through > 100, `${covered} covered, ${through} through`);

  // The bar at three widths: lime text on black up to the bar's end, black
  // text on yellow after it.
  for (const width of [370, 200, 130]) {
    await page.set('Panel2.Width', width);
    const bar = await page.pixels();
    let lime = 0, limeOutside = 0, dark = 0, darkInBlack = 0, wrong = '';
    for (let y = BAR_TOP; y < H; y++)
      for (let x = 0; x < W; x++) {
        const p = bar.at(x, y);
        const label = x >= LABEL_LEFT && x < LABEL_LEFT + LABEL_WIDTH;
        if (x < width) {
          if (isLime(p)) { lime++; if (!label) limeOutside++; }
          else if (!label && !same(p, BLACK)) wrong = wrong || `(${x}, ${y}) ${p}`;
        } else {
          if (isLime(p)) limeOutside++;
          else if (isDarkOnYellow(p)) { dark++; if (!label) wrong = wrong || `(${x}, ${y}) ${p}`; }
          else if (!label && !same(p, YELLOW)) wrong = wrong || `(${x}, ${y}) ${p}`;
        }
        if (x < width && isDarkOnYellow(p) && !same(p, BLACK) && !isLime(p)) darkInBlack++;
      }
    check(`bar ${width}: colours outside the text`, wrong === '', wrong);
    check(`bar ${width}: lime text only within its label and the bar`, limeOutside === 0, `${limeOutside}`);
    check(`bar ${width}: lime text ${width > LABEL_LEFT ? 'shows' : 'hidden'}`,
          width > LABEL_LEFT ? lime > 20 : lime === 0, `${lime} lime pixels`);
    check(`bar ${width}: black text ${width < LABEL_LEFT + 100 ? 'shows' : 'hidden'}`,
          width < LABEL_LEFT + 100 ? dark > 20 : dark === 0, `${dark} dark pixels`);
  }
  await page.close();
}

async function testRoutingAndKeys(browser, url) {
  const page = await open(browser, url);
  await still(page);
  const press = async (x, y) => {
    const p = await page.client(x, y);
    await page.mouse.click(p.x, p.y);
  };
  // Let the loop take the input before asking.
  const settle = () => page.evaluate(() => new Promise(r => setTimeout(r, 100)));

  await press(80, 100);  // on the skull
  await settle();
  check('a press on the skull does not launch', await page.get('Timer1.Enabled') === 0);
  const ballLeft = await page.get('Ball.Left'), ballTop = await page.get('Ball.Top');
  await press(ballLeft + 3, ballTop + 3);  // on the resting ball
  await settle();
  check('a press on the resting ball does not launch', await page.get('Timer1.Enabled') === 0);

  const boardLeft = await page.get('Board.Left');
  let p = await page.client(boardLeft + 50, 370);  // over the paddle
  await page.mouse.move(p.x, p.y);
  await settle();
  check('moving over the paddle does not steer', await page.get('Board.Left') === boardLeft);
  p = await page.client(150, 300);  // bare background
  await page.mouse.move(p.x, p.y);
  await page.waitUntil(async () => await page.get('Board.Left') === 150, 'the paddle to follow');
  check('the resting ball rides the paddle', await page.get('Ball.Left') === 200);

  // Keys: Left and Right steer by 10 without scrolling the page.
  await page.evaluate(() => {
    window.keptDefault = [];
    window.addEventListener('keydown', e => window.keptDefault.push(!e.defaultPrevented));
  });
  await page.keyboard.press('ArrowRight');
  await page.waitUntil(async () => await page.get('Board.Left') === 160, 'Right to move the paddle');
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('ArrowLeft');
  await page.waitUntil(async () => await page.get('Board.Left') === 140, 'Left to move the paddle');
  check('the arrow keys do not scroll',
        (await page.evaluate(() => window.keptDefault)).every(kept => !kept));

  await page.keyboard.press('Enter');
  await page.waitUntil(async () => await page.get('Timer1.Enabled') === 1, 'Enter to launch');

  // Back to rest by a lost ball, then a press on bare background launches.
  await page.setAll([['Angle', 90], ['Step', 0], ['OriginY', 386]]);
  await page.waitUntil(async () => await page.get('boxes') === 1, 'the lost ball\'s box');
  await page.keyboard.press('Enter');
  await page.waitUntil(async () => await page.get('boxes') === 0, 'Return to dismiss');
  check('Return does not launch through the box', await page.get('Timer1.Enabled') === 0);
  await press(300, 200);
  await page.waitUntil(async () => await page.get('Timer1.Enabled') === 1, 'a press on the background to launch');
  await page.close();
}

const boxInfo = (page, depth) => page.evaluate(d => {
  const box = document.getElementById('quendar-box-' + d);
  if (!box) return null;
  const r = box.getBoundingClientRect(), g = document.getElementById('game').getBoundingClientRect();
  return {caption: box.querySelector('.caption').textContent, text: box.querySelector('.text').textContent,
          buttons: [...box.querySelectorAll('button')].map(b => b.textContent),
          focus: document.activeElement.id, z: Number(getComputedStyle(box).zIndex),
          cursor: getComputedStyle(box).cursor, okCursor: getComputedStyle(box.querySelector('button')).cursor,
          centreX: r.left + r.width / 2 - (g.left + g.width / 2), centreY: r.top + r.height / 2 - (g.top + g.height / 2)};
}, depth);

async function testMessageBoxes(browser, url) {
  const page = await open(browser, url);
  await page.set('Timer5.Enabled', 0);  // no flame of its own
  await page.keyboard.press('Enter');
  await page.waitUntil(async () => await page.get('Timer1.Enabled') === 1, 'launch');
  await page.set('Panel2.Width', 200);
  await page.setAll([['Angle', 90], ['Step', 0], ['OriginY', 386]]);
  await page.waitUntil(async () => await page.get('boxes') === 1, 'the lost ball\'s box');

  const first = await boxInfo(page, 1);
  check('box caption', first.caption === 'Quendar', first.caption);
  check('box text', first.text === 'Game Over', first.text);
  check('box has one OK button', JSON.stringify(first.buttons) === '["OK"]', first.buttons);
  check('OK has the focus', first.focus === 'quendar-ok-1', first.focus);
  check('box centred over the game', Math.abs(first.centreX) <= 1 && Math.abs(first.centreY) <= 1,
        `${first.centreX}, ${first.centreY}`);
  check('pointer hidden over the box', first.cursor === 'none' && first.okCursor === 'none',
        `${first.cursor}, ${first.okCursor}`);
  check('the bar waits for the box', await page.get('Panel2.Width') === 200);

  // Timers tick on; the game area takes no input.
  const skull = await page.get('Image1.Left'), board = await page.get('Board.Left');
  await page.waitUntil(async () => await page.get('Image1.Left') !== skull, 'the skull to move under the box');
  await page.keyboard.press('ArrowRight');
  const p = await page.client(200, 250);
  await page.mouse.move(p.x, p.y);
  await page.evaluate(() => new Promise(r => setTimeout(r, 100)));
  check('no input reaches the game under a box', await page.get('Board.Left') === board);

  // A flame lands on the paddle under the first box: a second box over it.
  await page.set('Image2.Left', board);
  await page.set('Image2.Top', 362 - 33 - 3);
  await page.set('Image2.Visible', 1);
  await page.set('Timer4.Enabled', 1);
  await page.waitUntil(async () => await page.get('boxes') === 2, 'the second box');
  const second = await boxInfo(page, 2);
  check('second box text', second.text === 'Game Over!', second.text);
  check('second box over the first', second.z > first.z && second.focus === 'quendar-ok-2',
        JSON.stringify(second));
  check('flame waits for the box', await page.get('Image2.Visible') === 1);

  // A click on the covered first box's OK does nothing.
  await page.evaluate(() => document.getElementById('quendar-ok-1').click());
  await page.evaluate(() => new Promise(r => setTimeout(r, 100)));
  check('only the top box is dismissed', await page.get('boxes') === 2);

  await page.keyboard.press('Enter');
  await page.waitUntil(async () => await page.get('boxes') === 1, 'Return to dismiss the second box');
  check('second ending hides the flame on dismissal', await page.get('Image2.Visible') === 0);
  check('second ending refills the bar on dismissal', await page.get('Panel2.Width') === 370);
  check('second box gone', (await boxInfo(page, 2)) === null);
  check('focus back on the first box', (await boxInfo(page, 1)).focus === 'quendar-ok-1');

  const ok = await page.evaluate(() => {
    const r = document.getElementById('quendar-ok-1').getBoundingClientRect();
    return {x: r.left + r.width / 2, y: r.top + r.height / 2};
  });
  await page.mouse.click(ok.x, ok.y);
  await page.waitUntil(async () => await page.get('boxes') === 0, 'a click on OK to dismiss');
  check('focus back on the game', await page.evaluate(() => document.activeElement.id) === 'game');

  // The last hit on the skull: the ball, back on the paddle, launched and
  // sent straight up into it.
  await still(page);
  await page.keyboard.press('ArrowLeft');
  await page.waitUntil(async () => await page.get('Ball.Top') === 362 - 7, 'the ball back on the paddle');
  await page.keyboard.press('Enter');
  await page.waitUntil(async () => await page.get('Timer1.Enabled') === 1, 'launch');
  await page.setAll([['Panel2.Width', 10], ['Image1.Left', 100], ['Image1.Top', 100],
                     ['Angle', 270], ['Step', 0], ['OriginX', 130], ['OriginY', 250]]);
  await page.waitUntil(async () => await page.get('boxes') === 1, 'the winning box');
  const won = await boxInfo(page, 1);
  check('winning box text', won.text === 'Congratulations. You win!', won.text);
  check('the bar stays used up under the box', await page.get('Panel2.Width') === 0);
  await page.keyboard.press('Enter');
  await page.waitUntil(async () => await page.get('boxes') === 0, 'Return to dismiss the winning box');
  check('the bar refilled after the win', await page.get('Panel2.Width') === 370);
  await page.close();
}

// The hooks take what a replay's set takes, and refuse the rest whole.
async function testHooks(browser, url) {
  const page = await open(browser, url);
  await still(page);
  const refused = [['Panel1.Width', 5, 'Panel1.Width'], ['Timer9.Enabled', 1, 'Timer5.Enabled'],
                   ['Image2.Visible', 2, 'Image2.Visible'], ['Direction', 256, 'Direction'],
                   ['Ball.Left 7 #', 9, 'Ball.Left'], ['Ball.Colour', 1, 'Ball.Left']];
  for (const [name, value, unchanged] of refused) {
    const before = await page.get(unchanged);
    check(`set ${name} ${value} refused`,
          await page.evaluate((n, v) => Module.quendarTest.set(n, v), name, value) === false);
    await page.evaluate(() => new Promise(r => setTimeout(r, 50)));
    check(`set ${name} ${value} changes nothing`, await page.get(unchanged) === before);
  }
  await page.set('Direction', 255);
  check('a name set takes reads back', await page.get('Direction') === 255);
  await page.close();
}

// The skull's timer keeps its pace, and a page frozen for a while (a hidden
// tab, a sleeping machine) goes on from where it was without a burst.
async function testTimers(browser, url) {
  const page = await open(browser, url);
  await page.setAll([['Timer3.Enabled', 0], ['Timer5.Enabled', 0], ['Direction', 0],
                     ['Image1.Left', 58]]);
  await page.waitUntil(async () => await page.get('Image1.Left') > 58, 'the skull to move');
  // Its steps over a second of the page's own clock.
  const pace = await page.evaluate(() => new Promise(resolve => {
    const get = () => Module.quendarTest.get('Image1.Left');
    const t0 = performance.now(), left = get();
    setTimeout(() => resolve({moved: get() - left, ms: performance.now() - t0}), 1000);
  }));
  const steps = pace.moved / 2 / (pace.ms / 1000);
  check('the skull steps about 20 times a second', steps > 12 && steps < 23, `${steps.toFixed(1)}/s`);

  // A page that stood still for 3 s goes on from where it was: frozen by the
  // browser (which hides it; then shown again) or stalled, as on a busy or
  // sleeping machine. Its steps since, against the time since.
  const cdp = await page.createCDPSession();
  await page.evaluate(() => document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible')
      window.back_ = {at: performance.now(), left: Module.quendarTest.get('Image1.Left')};
  }));
  const standstills = [
    ['a freeze', async () => {
      await cdp.send('Page.setWebLifecycleState', {state: 'frozen'});
      await new Promise(r => setTimeout(r, 3000));
      await cdp.send('Page.setWebLifecycleState', {state: 'active'});
      // Shown again, as another tab's coming and going shows it.
      const other = await browser.newPage();
      await other.bringToFront();
      await page.bringToFront();
      await other.close();
    }],
    ['a stall', () => page.evaluate(() => {
      const end = performance.now() + 3000;
      while (performance.now() < end) continue;
      window.back_ = {at: performance.now(), left: Module.quendarTest.get('Image1.Left')};
    })],
  ];
  for (const [what, standStill] of standstills) {
    // Back where the skull has seconds to go before the side.
    await page.set('Timer2.Enabled', 0);
    await page.set('Image1.Left', 58);
    await page.set('Timer2.Enabled', 1);
    await page.evaluate(() => { window.back_ = null; });
    await standStill();
    const seen = await skullSteps(page, 'back_');
    check(`the skull goes on after ${what}`, seen.some(s => s.steps > 0), JSON.stringify(seen.slice(-3)));
    const burst = burstIn(seen);
    check(`no burst of missed steps after ${what}`, !burst, `${JSON.stringify(burst)} (steps by ms since)`);
  }
  await page.close();
}

// Scale 2 must show every picture pixel of scale 1 as a 2 by 2 block; only
// the text, drawn at full density, may differ.
async function testScale(browser, url) {
  const shots = {};
  // Windows where 2 is the largest whole scale that fits at ratios 2 and 1.5.
  for (const ratio of [1, 2, 1.5]) {
    const page = await open(browser, url, ratio, {width: 800, height: ratio === 2 ? 500 : 700});
    await still(page);
    for (const [name, value] of [['Image1.Left', 150], ['Image1.Top', 150], ['Image2.Left', 160],
                                 ['Image2.Top', 190], ['Image2.Visible', 1], ['Ball.Left', 120],
                                 ['Ball.Top', 376], ['Panel2.Width', 200]])
      await page.set(name, value);
    shots[ratio] = await page.pixels();
    shots[ratio].css = await page.evaluate(() => document.getElementById('game').getBoundingClientRect().width);
    shots[ratio].scale = await page.get('scale');
    await page.close();
  }
  const [one, two] = [shots[1], shots[2]];
  check('scale 2 canvas is 740 by 784', two.w === 2 * W && two.h === 2 * H, `${two.w} by ${two.h}`);
  check('scale 2 shows one canvas pixel per device pixel', two.css === W, `${two.css}`);
  let bad = '';
  for (let y = 0; y < H && !bad; y++)
    for (let x = 0; x < W && !bad; x++) {
      if (y >= BAR_TOP && x >= LABEL_LEFT && x < LABEL_LEFT + LABEL_WIDTH) continue;
      for (const [dx, dy] of [[0, 0], [1, 0], [0, 1], [1, 1]])
        if (!same(two.at(2 * x + dx, 2 * y + dy), one.at(x, y))) bad = `(${x}, ${y})`;
    }
  check('scale 2 block-exact against scale 1', bad === '', `first differing block ${bad}`);
  // At 1.5 the canvas is padded to a whole number of CSS pixels.
  const half = shots[1.5];
  check('ratio 1.5 draws at scale 2', half.scale === 2 && half.w >= 2 * W && half.w < 2 * W + 3,
        `${half.scale} ${half.w}`);
  check('ratio 1.5 shows one canvas pixel per device pixel', Math.abs(half.css * 1.5 - half.w) < 0.01,
        `${half.css}`);
}

// Served over HTTP, as well as opened from disk.
async function testServed(browser) {
  const body = fs.readFileSync(pageFile);
  const server = http.createServer((req, res) => {
    res.writeHead(200, {'Content-Type': 'text/html'});
    res.end(body);
  });
  await new Promise(r => server.listen(0, '127.0.0.1', r));
  try {
    const page = await open(browser, `http://127.0.0.1:${server.address().port}/quendar.html`);
    const p = await page.pixels();
    check('served page draws the paddle', same(p.at(9, 362), [233, 0, 16], 1), p.at(9, 362));
    await page.close();
  } finally {
    server.close();
  }
}

(async () => {
  const browser = await launchChromium();
  const url = 'file://' + path.resolve(pageFile);
  try {
    for (const t of [testTitleFocusAndPlace, testPictures, testRoutingAndKeys, testMessageBoxes,
                     testHooks, testTimers, testScale])
      try {
        await t(browser, url);
      } catch (e) {
        check(t.name, false, e.stack);
      }
    try {
      await testServed(browser);
    } catch (e) {
      check('testServed', false, e.stack);
    }
  } finally {
    await browser.close();
  }
  finish();
})();
