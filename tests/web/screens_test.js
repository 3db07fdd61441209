// The page on phones, tablets, small and zoomed windows, in Debian's
// chromium with device emulation, and what a newcomer meets first:
//   node screens_test.js PAGE.html ASSETS_DIR
// Prints one line per failed check and exits 1 if any failed.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');
const {W, H, CAPTION, check, launchChromium, finish, addTestHooks, skullSteps, burstIn} = require('./harness');

const [pageFile, assetsDir] = process.argv.slice(2);
const url = 'file://' + path.resolve(pageFile);

// scale: the device pixels per game pixel the area must be drawn at, the
// largest whole number that fits; 0 where not even 1 fits and the area is
// scaled down smoothly. The zoomed windows are an 800 by 600 window on a
// screen of ratio 1: zoom z gives a viewport 1/z as large at ratio z.
const SCREENS = [
  {name: 'phone 360x640', width: 360, height: 640, ratio: 3, touch: true, scale: 2},
  {name: 'phone landscape 640x360', width: 640, height: 360, ratio: 3, touch: true, scale: 2},
  {name: 'tablet 768x1024', width: 768, height: 1024, ratio: 2, touch: true, scale: 4},
  {name: 'window 300x600', width: 300, height: 600, ratio: 1, scale: 0},
  {name: 'window 500x300', width: 500, height: 300, ratio: 1, scale: 0},
  {name: 'zoom 90%', width: 889, height: 667, ratio: 0.9, scale: 1},
  {name: 'zoom 125%', width: 640, height: 480, ratio: 1.25, scale: 1},
  {name: 'zoom 150%', width: 533, height: 400, ratio: 1.5, scale: 1},
];

const wait = ms => new Promise(r => setTimeout(r, ms));

async function open(browser, screen = {width: 800, height: 700, ratio: 1}, before = null) {
  const page = await browser.newPage();
  await page.setViewport({width: screen.width, height: screen.height, deviceScaleFactor: screen.ratio,
                          hasTouch: !!screen.touch, isMobile: !!screen.touch});
  if (before) await before(page);
  await page.goto(screen.url || url);
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module.calledRun &&
                                   performance.getEntriesByName('quendar-first-frame').length > 0,
                             {timeout: 30000});
  addTestHooks(page);
  // Where the game area is, in CSS pixels, and CSS pixels per game pixel.
  page.area = () => page.evaluate(() => {
    const b = document.getElementById('game').getBoundingClientRect();
    const k = parseFloat(document.getElementById('area').style.getPropertyValue('--k'));
    return {left: b.left, top: b.top, k, width: 370 * k, height: 392 * k,
            vw: document.documentElement.clientWidth, vh: document.documentElement.clientHeight,
            scrollX: window.scrollX, scrollY: window.scrollY, zoom: window.visualViewport.scale};
  });
  // The middle of a game pixel on the page.
  page.at = async (x, y) => {
    const a = await page.area();
    return {x: a.left + (x + 0.5) * a.k, y: a.top + (y + 0.5) * a.k};
  };
  return page;
}

// A scene that holds still, with the skull out of the way.
async function still(page) {
  for (const t of [2, 3, 5]) await page.set(`Timer${t}.Enabled`, 0);
  await page.setAll([['Image1.Left', 58], ['Image1.Top', 62]]);
  await page.set('Image1.Top', 62);
}

// The lost ball's box, from a flight straight down.
async function loseBall(page) {
  await page.setAll([['Angle', 90], ['Step', 0], ['OriginY', 386], ['Timer1.Enabled', 1]]);
  await page.waitUntil(async () => await page.get('boxes') === 1, 'the lost ball\'s box');
}

// Device pixels: the canvas, and the screen where the canvas shows, as
// compared in the page itself.
async function compareScreen(page, n) {
  const shot = await page.screenshot({encoding: 'base64'});
  return page.evaluate(async (png, n) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + png;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.naturalWidth;
    c.height = img.naturalHeight;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const game = document.getElementById('game'), b = game.getBoundingClientRect();
    const gw = 370 * n, gh = 392 * n, r = devicePixelRatio;
    const x0 = Math.round(b.left * r), y0 = Math.round(b.top * r);
    const screen = g.getImageData(x0, y0, gw, gh).data;
    const canvas = game.getContext('2d').getImageData(0, 0, gw, gh).data;
    // Blocks: every n by n block one colour, the labels' text aside.
    let blocks = '', differ = 0, first = '';
    for (let y = 0; y < gh; y++)
      for (let x = 0; x < gw; x++) {
        const i = (y * gw + x) * 4, j = (Math.floor(y / n) * n * gw + Math.floor(x / n) * n) * 4;
        const px = Math.floor(x / n), py = Math.floor(y / n);
        const text = py >= 380 && px >= 130 && px < 130 + 119;
        if (!text && !blocks && [0, 1, 2].some(o => canvas[i + o] !== canvas[j + o])) blocks = `(${px}, ${py})`;
        if ([0, 1, 2].some(o => canvas[i + o] !== screen[i + o])) {
          differ++;
          first = first || `(${x}, ${y}) canvas ${[...canvas.slice(i, i + 3)]} screen ${[...screen.slice(i, i + 3)]}`;
        }
      }
    return {blocks, differ, first};
  }, shot, n);
}

// The game's pixels at scale 1, the labels' text aside, from a window of
// ratio 1 in the state `still` leaves.
async function referencePixels(browser) {
  const page = await open(browser);
  await still(page);
  const px = await page.evaluate(() => [...document.getElementById('game').getContext('2d')
    .getImageData(0, 0, 370, 392).data]);
  await page.close();
  return px;
}

async function sameAsReference(page, n, reference) {
  return page.evaluate((n, ref) => {
    const d = document.getElementById('game').getContext('2d').getImageData(0, 0, 370 * n, 392 * n).data;
    for (let y = 0; y < 392; y++)
      for (let x = 0; x < 370; x++) {
        if (y >= 380 && x >= 130 && x < 130 + 119) continue;
        const i = (y * n * 370 * n + x * n) * 4, j = (y * 370 + x) * 4;
        if ([0, 1, 2].some(o => d[i + o] !== ref[j + o])) return `(${x}, ${y})`;
      }
    return '';
  }, n, reference);
}

async function testScreen(browser, screen, reference) {
  const page = await open(browser, screen);
  const name = screen.name;
  const a = await page.area();
  check(`${name}: the whole area in the window`, a.left >= 0 && a.top >= 0 &&
        a.left + a.width <= a.vw + 0.01 && a.top + a.height <= a.vh + 0.01, JSON.stringify(a));
  const scale = await page.get('scale');
  const smooth = await page.evaluate(() => document.getElementById('game').classList.contains('smooth'));
  check(`${name}: scale ${screen.scale || 'smooth'}`, screen.scale ? scale === screen.scale && !smooth : smooth,
        `scale ${scale}, smooth ${smooth}, ${a.k} CSS pixels a game pixel`);
  await still(page);
  if (screen.scale) {
    check(`${name}: one canvas pixel per device pixel`, Math.abs(a.k * screen.ratio - scale) < 1e-6, `${a.k}`);
    const d = await compareScreen(page, scale);
    check(`${name}: each game pixel a block of ${scale} by ${scale}`, d.blocks === '', `first mixed block ${d.blocks}`);
    check(`${name}: the screen shows the canvas pixel for pixel`, d.differ === 0, `${d.differ} differ, ${d.first}`);
    const bad = await sameAsReference(page, scale, reference);
    check(`${name}: the blocks are the game's pixels`, bad === '', `first differing pixel ${bad}`);
  } else {
    // Scaled down to the window's width or its height.
    check(`${name}: scaled down to fit`, Math.abs(a.width - a.vw) < 0.5 || Math.abs(a.height - a.vh) < 0.5,
          JSON.stringify(a));
  }

  if (screen.touch) await testTouch(page, name);
  else await testPointer(page, name);
  const after = await page.area();
  check(`${name}: the page did not scroll or zoom`, after.scrollX === 0 && after.scrollY === 0 && after.zoom === 1,
        JSON.stringify(after));
  await page.close();
}

// The paddle's left end at the game x a slide or a pointer was sent to: as
// near as the event's whole CSS pixels allow.
const near = (got, want, k) => Math.abs(got - want) <= Math.max(1, 1 / k);

async function testPointer(page, name) {
  const {k} = await page.area();
  let p = await page.at(150, 300);
  await page.mouse.move(p.x, p.y);
  await page.waitUntil(async () => await page.get('Board.Left') !== 8, `${name}: the paddle to follow`);
  const left = await page.get('Board.Left');
  check(`${name}: the pointer steers to its place`, near(left, 150, k), `${left}`);
  p = await page.at(300, 200);
  await page.mouse.click(p.x, p.y);
  await page.waitUntil(async () => await page.get('Timer1.Enabled') === 1, `${name}: a click to launch`);
}

async function slide(page, from, to) {
  let p = await page.at(...from);
  await page.touchscreen.touchStart(p.x, p.y);
  const steps = 8;
  for (let i = 1; i <= steps; i++) {
    p = await page.at(from[0] + (to[0] - from[0]) * i / steps, from[1] + (to[1] - from[1]) * i / steps);
    await page.touchscreen.touchMove(p.x, p.y);
  }
  await page.touchscreen.touchEnd();
}

async function tap(page, x, y) {
  const p = await page.at(x, y);
  await page.touchscreen.tap(p.x, p.y);
}

const settle = page => page.evaluate(() => new Promise(r => setTimeout(r, 100)));

async function testTouch(page, name) {
  const {k} = await page.area();
  // A slide over the open area: the paddle's left end follows the finger,
  // the resting ball with it, and nothing launches.
  await slide(page, [200, 300], [120, 300]);
  await settle(page);
  let left = await page.get('Board.Left');
  check(`${name}: a slide steers`, near(left, 120, k), `${left}`);
  check(`${name}: the ball rides the paddle`, await page.get('Ball.Left') === left + 50);
  check(`${name}: a slide does not launch`, await page.get('Timer1.Enabled') === 0);

  // A slide up the area of a page that could scroll: it steers, and the
  // page stays where it was.
  await page.evaluate(() => { document.body.style.paddingBottom = '3000px'; });
  await slide(page, [150, 330], [150, 100]);
  await settle(page);
  left = await page.get('Board.Left');
  check(`${name}: a slide up the area steers`, near(left, 150, k), `${left}`);
  check(`${name}: a slide up the area does not scroll`, await page.evaluate(() => window.scrollY) === 0);

  // A tap on the open area launches.
  await tap(page, 300, 150);
  await page.waitUntil(async () => await page.get('Timer1.Enabled') === 1, `${name}: a tap on the open area to launch`);

  await loseBall(page);
  const ok = await page.evaluate(() => {
    const r = document.getElementById('quendar-ok-1').getBoundingClientRect();
    return {x: r.left + r.width / 2, y: r.top + r.height / 2, width: r.width, height: r.height};
  });
  check(`${name}: OK is finger-sized`, ok.width >= 44 && ok.height >= 44, `${ok.width} by ${ok.height}`);
  const buttons = await page.evaluate(() => ({
    coarse: matchMedia('(pointer: coarse)').matches,
    sizes: [...document.querySelectorAll('#recording button')].map(b => {
      const r = b.getBoundingClientRect();
      return [Math.round(r.width), Math.round(r.height)];
    })}));
  check(`${name}: the recording buttons are finger-sized`, buttons.coarse && buttons.sizes.length === 2 &&
        buttons.sizes.every(([w, h]) => w >= 44 && h >= 44), JSON.stringify(buttons));
  await page.touchscreen.tap(ok.x, ok.y);
  await page.waitUntil(async () => await page.get('boxes') === 0, `${name}: a tap on OK to dismiss`);

  // A slide that starts on the paddle, where a mouse's moves would be lost;
  // it brings the lost ball back onto the paddle.
  left = await page.get('Board.Left');
  await slide(page, [left + 50, 370], [60, 370]);
  await settle(page);
  left = await page.get('Board.Left');
  check(`${name}: a slide along the paddle's row steers`, near(left, 60, k), `${left}`);
  check(`${name}: the ball back on the paddle`, await page.get('Ball.Top') === 355);

  // A tap on the paddle launches, and leaves it where it was.
  await tap(page, left + 50, 370);
  await page.waitUntil(async () => await page.get('Timer1.Enabled') === 1, `${name}: a tap on the paddle to launch`);
  check(`${name}: a tap does not steer`, await page.get('Board.Left') === left);
}

// Density alone, then the window's size: the area is fitted again each time.
// Chromium's emulation changes the density without telling the media
// queries, so the test tells the page's own query, as a browser would.
async function testRefit(browser) {
  const page = await open(browser, undefined, p => p.evaluateOnNewDocument(() => {
    const matchMedia = window.matchMedia.bind(window);
    window.queries_ = [];
    window.matchMedia = q => {
      const list = matchMedia(q);
      window.queries_.push(list);
      return list;
    };
  }));
  check('refit: scale 1 at ratio 1', await page.get('scale') === 1);
  await page.setViewport({width: 800, height: 700, deviceScaleFactor: 2});
  await page.evaluate(() => window.queries_.filter(q => /resolution/.test(q.media))
    .forEach(q => q.dispatchEvent(new Event('change'))));
  await page.waitUntil(async () => await page.get('scale') === 3, 'a change of density to re-fit');
  check('refit: watching the new density', await page.evaluate(() =>
    window.queries_[window.queries_.length - 1].media.replace(/\s/g, '')) === '(resolution:2dppx)');
  await page.setViewport({width: 400, height: 300, deviceScaleFactor: 2});
  await page.waitUntil(async () => await page.get('scale') === 1, 'a smaller window to re-fit');
  const a = await page.area();
  check('refit: in the smaller window', a.top + a.height <= a.vh && a.left + a.width <= a.vw, JSON.stringify(a));
  // The pointer still lands where it points.
  await still(page);
  const p = await page.at(200, 300);
  await page.mouse.move(p.x, p.y);
  await page.waitUntil(async () => await page.get('Board.Left') === 200, 'the pointer to steer after a re-fit');
  await page.close();
}

async function testKeysAndFocus(browser) {
  const page = await open(browser);
  await still(page);
  await page.evaluate(() => {
    window.prevented = {};
    window.addEventListener('keydown', e => { window.prevented[e.key] = e.defaultPrevented; });
  });
  // The game's keys are the game's; the rest do what the browser does. Tab
  // last: it takes the focus away.
  const keys = [['ArrowLeft', true], ['ArrowRight', true], ['Enter', true], ['ArrowUp', false],
                ['ArrowDown', false], ['PageUp', false], ['PageDown', false], ['Home', false],
                ['End', false], [' ', false], ['Tab', false]];
  for (const [key] of keys) await page.keyboard.press(key === ' ' ? 'Space' : key);
  const prevented = await page.evaluate(() => window.prevented);
  for (const [key, taken] of keys)
    check(`${JSON.stringify(key)} ${taken ? 'taken by the game' : 'left to the browser'}`, prevented[key] === taken,
          `${prevented[key]}`);
  check('Tab leaves the game area', await page.evaluate(() => document.activeElement.id) !== 'game');
  // Shift+Tab brings the keyboard back, and the area shows it has it.
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  const ring = await page.evaluate(() => {
    const game = document.getElementById('game'), style = getComputedStyle(game);
    return {focused: document.activeElement === game, visible: game.matches(':focus-visible'),
            outline: `${style.outlineStyle} ${style.outlineWidth}`};
  });
  check('a keyboard player sees the area holds the focus', ring.focused && ring.visible &&
        ring.outline !== 'none 0px' && !ring.outline.startsWith('none'), JSON.stringify(ring));

  // Back to the game by a click; then a box: the focus stays in it.
  await page.waitUntil(async () => await page.get('Timer1.Enabled') === 1, 'Enter to launch');
  let p = await page.at(300, 200);
  await page.mouse.click(p.x, p.y);
  await loseBall(page);
  const focus = () => page.evaluate(() => document.activeElement.id);
  check('OK has the focus', await focus() === 'quendar-ok-1');
  await page.mouse.click(p.x, p.y);
  check('a click on the game leaves the focus in the box', await focus() === 'quendar-ok-1', await focus());
  await page.mouse.click(5, 5);
  check('a click on the page leaves the focus in the box', await focus() === 'quendar-ok-1', await focus());
  // The box's own caption and words are no way out either.
  for (const part of ['caption', 'text']) {
    const q = await page.evaluate(id => {
      const r = document.getElementById(id).getBoundingClientRect();
      return {x: r.left + r.width / 2, y: r.top + r.height / 2};
    }, `quendar-box-1-${part}`);
    await page.mouse.click(q.x, q.y);
    check(`a click on the box's ${part} leaves the focus on OK`, await focus() === 'quendar-ok-1', await focus());
  }
  await page.keyboard.press('Tab');
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  check('Tab leaves the focus in the box', await focus() === 'quendar-ok-1', await focus());
  check('the box is still open', await page.get('boxes') === 1);
  await page.keyboard.press('Enter');
  await page.waitUntil(async () => await page.get('boxes') === 0, 'Return to dismiss');
  check('focus back on the game', await focus() === 'game');
  await page.close();
}

// While the tab is hidden nothing moves; shown again, it goes on from there.
async function testHiddenTab(browser) {
  const page = await open(browser);
  await page.setAll([['Timer2.Enabled', 0], ['Timer3.Enabled', 0], ['Timer5.Enabled', 0], ['Direction', 0]]);
  await page.keyboard.press('Enter');
  await page.waitUntil(async () => await page.get('Timer1.Enabled') === 1, 'Enter to launch');
  // The skull on its way right, some 4 s of play from the side.
  await page.set('Image1.Left', 58);
  await page.set('Timer2.Enabled', 1);
  const state = () => Promise.all(['Image1.Left', 'Ball.Left', 'Ball.Top', 'Step'].map(n => page.get(n)));
  const other = await browser.newPage();
  await other.bringToFront();
  check('the page is hidden', await page.evaluate(() => document.visibilityState) === 'hidden');
  const hidden = await state();
  await wait(1500);
  const later = await state();
  check('nothing moves while hidden', JSON.stringify(later) === JSON.stringify(hidden),
        `${hidden} then ${later}`);
  // The skull's steps since the page showed again, against the time it has
  // shown: one or two of its steps, not the thirty it would have taken
  // meanwhile.
  await page.evaluate(() => {
    window.shown_ = null;
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'visible' && !window.shown_)
        window.shown_ = {at: performance.now(), left: Module.quendarTest.get('Image1.Left')};
    });
  });
  await page.bringToFront();
  await other.close();
  const seen = await skullSteps(page, 'shown_');
  check('the skull goes on when shown', seen.some(s => s.steps > 0), JSON.stringify(seen.slice(-3)));
  const burst = burstIn(seen);
  check('no burst on return', !burst, `${JSON.stringify(burst)} (steps by ms shown)`);
  await page.close();
}

// The icon's pixels from its XPM source, as [r, g, b, a] by (x, y).
function iconPixels() {
  const lines = [...fs.readFileSync(path.join(assetsDir, 'quendar.xpm'), 'utf8').matchAll(/"([^"]*)"/g)]
    .map(m => m[1]);
  const [w, h, colours, cpp] = lines[0].split(/\s+/).map(Number);
  const table = {};
  for (const l of lines.slice(1, 1 + colours)) {
    const c = l.slice(cpp).match(/\sc\s+(\S+)/)[1];
    table[l.slice(0, cpp)] = c === 'None' ? [0, 0, 0, 0]
      : [1, 3, 5].map(i => parseInt(c.slice(i, i + 2), 16)).concat(255);
  }
  const rows = lines.slice(1 + colours, 1 + colours + h);
  return {w, h, at: (x, y) => table[rows[y].slice(x * cpp, (x + 1) * cpp)]};
}

async function testFirstImpressions(browser) {
  // Without its script: the title, the icon and the area are in the page itself.
  let page = await browser.newPage();
  await page.setJavaScriptEnabled(false);
  await page.goto(url);
  check('the title without the script', await page.title() === CAPTION, await page.title());
  const bare = await page.evaluate(() => {
    const g = document.getElementById('game'), b = g.getBoundingClientRect();
    const style = getComputedStyle(g);
    return {width: b.width, height: b.height, colour: style.backgroundColor, visibility: style.visibility};
  });
  check('the area without the script', bare.width === W && bare.height === H &&
        bare.colour === 'rgb(192, 192, 192)' && bare.visibility === 'visible', JSON.stringify(bare));
  await page.close();

  // Every frame before the game's first that shows the area shows it silver
  // and already fitted to the window (here a phone's). A frame is looked at
  // where the page paints it, in its animation-frame callback; on a busy
  // machine one may come before the script that fits the area has run.
  const phone = SCREENS[0];
  page = await open(browser, phone, p => p.evaluateOnNewDocument(() => {
    window.frames_ = [];
    const look = () => {
      const g = document.getElementById('game');
      if (g && performance.getEntriesByName('quendar-first-frame').length === 0) {
        const b = g.getBoundingClientRect(), style = getComputedStyle(g);
        window.frames_.push({width: b.width, colour: style.backgroundColor, shown: style.visibility === 'visible'});
      }
      if (performance.getEntriesByName('quendar-first-frame').length === 0) requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  }));
  const frames = await page.evaluate(() => window.frames_);
  const [fitted, shown] = await page.evaluate(() => {
    const g = document.getElementById('game');
    return [g.getBoundingClientRect().width, getComputedStyle(g).visibility === 'visible'];
  });
  const wrong = frames.filter(f => f.shown && !(Math.abs(f.width - fitted) < 0.01 && f.colour === 'rgb(192, 192, 192)'));
  check('the area fitted and silver from the first paint', shown && wrong.length === 0,
        `${fitted}, shown ${shown}: ${wrong.length} of ${frames.length} frames, ${JSON.stringify(wrong.slice(0, 3))}`);
  const firstFrame = await page.evaluate(() => performance.getEntriesByName('quendar-first-frame')[0].startTime);
  console.log(`first frame at ${firstFrame.toFixed(0)} ms (phone)`);
  await page.close();

  // Served over HTTP: no request for a favicon of its own, and the icon in the page.
  const body = fs.readFileSync(pageFile);
  const asked = [];
  const server = http.createServer((req, res) => {
    asked.push(req.url);
    if (req.url !== '/quendar.html') {
      res.writeHead(404);
      return res.end();
    }
    res.writeHead(200, {'Content-Type': 'text/html'});
    res.end(body);
  });
  await new Promise(r => server.listen(0, '127.0.0.1', r));
  try {
    page = await open(browser, {width: 800, height: 700, ratio: 1,
                                url: `http://127.0.0.1:${server.address().port}/quendar.html`});
    const icon = await page.evaluate(async () => {
      const link = document.querySelector('link[rel~="icon"]');
      const img = new Image();
      img.src = link.href;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = c.height = 32;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0, 32, 32);
      return {inline: link.href.startsWith('data:'), pixels: [...g.getImageData(0, 0, 32, 32).data]};
    });
    check('the icon is inside the page', icon.inline);
    const xpm = iconPixels();
    let bad = '';
    for (let y = 0; y < xpm.h && !bad; y++)
      for (let x = 0; x < xpm.w && !bad; x++) {
        const want = xpm.at(x, y), got = icon.pixels.slice((y * 32 + x) * 4, (y * 32 + x) * 4 + 4);
        if (want[3] === 0 ? got[3] !== 0 : want.some((v, i) => v !== got[i])) bad = `(${x}, ${y}) ${got}`;
      }
    check('the icon is the game\'s', bad === '', bad);
    await page.close();
    check('nothing asked of the server but the page', asked.every(u => u === '/quendar.html'), asked.join(' '));
    check('the page is at most 300 KB', body.length <= 300 * 1024, `${body.length} bytes`);
  } finally {
    server.close();
  }

  // The line under the area describes it; an ending is announced.
  page = await open(browser);
  const how = await page.evaluate(() => {
    const line = document.getElementById('how'), a = document.getElementById('game').getBoundingClientRect();
    return {text: line.textContent, top: line.getBoundingClientRect().top, areaBottom: a.bottom};
  });
  check('the line is under the area', how.top >= how.areaBottom && how.top < how.areaBottom + 20, JSON.stringify(how));
  check('the line says how to play', /steer/.test(how.text) && /launch/.test(how.text) && /37/.test(how.text),
        how.text);
  const node = await page.accessibility.snapshot({root: await page.$('#game')});
  check('the line is the area\'s description', node && node.description === how.text, JSON.stringify(node));
  await page.keyboard.press('Enter');
  await page.waitUntil(async () => await page.get('Timer1.Enabled') === 1, 'Enter to launch');
  await loseBall(page);
  const said = await page.evaluate(() => {
    const live = document.querySelector('[aria-live]');
    return {text: live.textContent, assertive: live.getAttribute('aria-live')};
  });
  check('the ending is announced', said.text === 'Game Over', JSON.stringify(said));
  const dialog = await page.accessibility.snapshot({root: await page.$('#quendar-box-1')});
  check('the box is a named dialog', dialog && dialog.role === 'alertdialog' && dialog.name === 'Quendar',
        JSON.stringify(dialog));
  await page.close();

  // Forced colours: a frame in the system's text colour between the area
  // and the page, whatever the page's colour.
  page = await open(browser, undefined, async p => {
    const cdp = await p.createCDPSession();
    await cdp.send('Emulation.setEmulatedMedia', {features: [{name: 'forced-colors', value: 'active'},
                                                             {name: 'prefers-color-scheme', value: 'dark'}]});
  });
  const frame = await page.evaluate(() => {
    const s = getComputedStyle(document.getElementById('area'));
    return {width: s.borderBottomWidth, colour: s.borderBottomColor, page: getComputedStyle(document.body).backgroundColor};
  });
  check('with forced colours the bar stays apart from the page', parseFloat(frame.width) >= 1 &&
        frame.colour !== frame.page && frame.colour !== 'rgb(0, 0, 0)', JSON.stringify(frame));
  await page.close();
}

(async () => {
  const browser = await launchChromium();
  const run = async (name, f) => {
    try {
      await f();
    } catch (e) {
      check(name, false, e.stack);
    }
  };
  try {
    const reference = await referencePixels(browser);
    for (const screen of SCREENS) await run(screen.name, () => testScreen(browser, screen, reference));
    await run('testRefit', () => testRefit(browser));
    await run('testKeysAndFocus', () => testKeysAndFocus(browser));
    await run('testHiddenTab', () => testHiddenTab(browser));
    await run('testFirstImpressions', () => testFirstImpressions(browser));
  } finally {
    await browser.close();
  }
  finish();
})();
