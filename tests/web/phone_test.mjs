// The player page on phones, emulated in headless Chromium with touch: the screen
// fits the viewport in portrait and landscape, and refits when the phone turns; the
// on-screen keys play the example game and act as the keyboard's keys, several at
// once; a tap moves /mouse to the tapped page pixel and presses the button.
//   node phone_test.mjs QUOREL SHIPPED_GAME PAD_GAME TOUCH_GAME WORK NODE_MODULES
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { basketAlike, canvasPixels, check, exportSite, finish, launch, serve, shippedFromSource, waitFor, workFolder } from './browser.mjs';

const [quorel, shippedGame, padGame, touchGame, workRoot, nodeModules] = process.argv.slice(2);
const work = workFolder(workRoot);
const { KnownDevices } = createRequire(path.join(nodeModules, 'index.js'))('puppeteer-core');
const PORTRAIT = KnownDevices['iPhone 13'], LANDSCAPE = KnownDevices['iPhone 13 landscape'];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function siteOf(game, name, options = []) {
  const site = path.join(work, name + '-site');
  exportSite(quorel, game, site, options);
  return site;
}

const rectOf = (page, selector) => page.$eval(selector, (e) => {
  const r = e.getBoundingClientRect();
  return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
});
const centreOf = async (page, selector) => {
  const r = await rectOf(page, selector);
  return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
};
const caption = (page) => page.evaluate(() => document.getElementById('caption').textContent);

// The canvas inside the viewport, clear of the keys and the menu; the keys beside it
// in landscape, under it in portrait.
async function checkLayout(page, device, what) {
  const { width, height } = device.viewport;
  const screen = await rectOf(page, '#screen');
  check(screen.left >= 0 && screen.top >= 0 && screen.right <= width + 0.5 && screen.bottom <= height + 0.5 &&
        screen.width >= 300, what + ': the screen fits the viewport (' + JSON.stringify(screen) + ')');
  const pad = await rectOf(page, '#pad'), buttons = await rectOf(page, '#buttons'), menu = await rectOf(page, '#menu-button');
  const landscape = width > height;
  const clear = landscape ? pad.right <= screen.left + 0.5 && buttons.left >= screen.right - 0.5
                          : pad.top >= screen.bottom - 0.5 && buttons.top >= screen.bottom - 0.5;
  check(clear && pad.bottom <= height + 0.5 && buttons.bottom <= height + 0.5,
        what + ': the keys are ' + (landscape ? 'beside' : 'under') + ' the screen, on the page');
  const overlap = Math.max(0, Math.min(menu.right, screen.right) - Math.max(menu.left, screen.left)) *
                  Math.max(0, Math.min(menu.bottom, screen.bottom) - Math.max(menu.top, screen.top));
  check(menu.height <= 48 && overlap < 0.02 * screen.width * screen.height,
        what + ': a small menu, no header over the screen (' + JSON.stringify(menu) + ')');
}

// Points of the touch screen, all held at once (none: every finger lifted).
async function touch(cdp, type, points) {
  await cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points.map((p, i) => ({ x: p.x, y: p.y, id: i + 1 })) });
}

const browser = await launch(nodeModules, work);
const servers = [];
try {
  // The example game: the fit both ways, the basket on the on-screen arrow.
  const exampleFolder = path.join(work, 'example');
  fs.mkdirSync(exampleFolder);
  for (const name of ['start.qrx', 'result.scene', 'bgm.mid', 'catch.wav', 'miss.wav', 'score.txt'])
    fs.copyFileSync(path.join(shippedGame, name), path.join(exampleFolder, name));
  const example = await serve(fs.realpathSync(siteOf(exampleFolder, 'example')));
  servers.push(example);
  const page = await browser.newPage();
  page.on('pageerror', (e) => console.log('page error: ' + e.message));
  await page.emulate(PORTRAIT);
  await page.goto('http://127.0.0.1:' + example.address().port + '/');
  if (await waitFor(page, () => window.quorelFrames > 0 && document.getElementById('caption').textContent.includes('ほしあつめ'), 'the title screen is shown on a phone')) {
    const names = await page.$$eval('#pad button, #buttons button', (bs) => bs.map((b) => b.getAttribute('aria-label')));
    check(['ArrowUp', 'ArrowLeft', 'ArrowRight', 'ArrowDown', 'Enter', 'Escape', 'Space'].every((n) => names.includes(n)),
          'the on-screen keys are shown, named as the keyboard names them: ' + names.join(' '));
    await checkLayout(page, PORTRAIT, 'portrait');

    const cdp = await page.createCDPSession();
    await page.touchscreen.tap(...Object.values(await centreOf(page, 'button[aria-label="Space"]')));
    await sleep(1500);
    const before = await canvasPixels(page);
    await touch(cdp, 'touchStart', [await centreOf(page, 'button[aria-label="ArrowLeft"]')]);
    await sleep(1500);
    await touch(cdp, 'touchEnd', []);
    const alike = basketAlike(before, 184, await canvasPixels(page), 0);
    check(alike > 0.9, 'the on-screen left arrow moves the basket to the left edge (' + Math.round(100 * alike) + '% alike)');

    // Turned to landscape with the game running: refitted at once.
    await page.emulate(LANDSCAPE);
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    await checkLayout(page, LANDSCAPE, 'landscape after turning');
    const zoom = await page.$eval('#screen', (c) => c.getBoundingClientRect().width / c.width);
    check(zoom > 1.1, 'landscape uses the height it has (zoom ' + zoom.toFixed(2) + ')');
  }
  await page.close();

  // The keys as the keyboard's: the pad game reports /keyst and /inkey in its caption.
  const pad = await serve(fs.realpathSync(siteOf(shippedFromSource(quorel, work, padGame, 'pad'), 'pad', ['--keys', 'KeyZ'])));
  servers.push(pad);
  const p = await browser.newPage();
  await p.emulate(LANDSCAPE);
  await p.goto('http://127.0.0.1:' + pad.address().port + '/');
  await waitFor(p, () => document.getElementById('caption').textContent.startsWith('left'), 'the pad game reports');
  const cdp = await p.createCDPSession();
  const at = async (name) => centreOf(p, 'button[aria-label="' + name + '"]');
  const reports = async (expected, what) => {
    const ok = await waitFor(p, (e) => document.getElementById('caption').textContent.endsWith(e), what, 5000, expected);
    if (ok) check(true, what);
    else console.log('  caption: ' + await caption(p));
  };
  const none = 'left 0 up 0 right 0 down 0 enter 0 escape 0 space 0 z 0 key 0';
  await touch(cdp, 'touchStart', [await at('ArrowLeft')]);
  await touch(cdp, 'touchMove', [await at('ArrowLeft')]);
  await touch(cdp, 'touchStart', [await at('ArrowLeft'), await at('Space')]);
  await reports('left 1 up 0 right 0 down 0 enter 0 escape 0 space 1 z 0 key 32', 'two keys held at once: left and space');
  await touch(cdp, 'touchEnd', []);
  await reports(none, 'both keys let go');
  for (const [name, expected] of [['KeyZ', 'z 1 key 90'], ['Enter', 'enter 1 escape 0 space 0 z 0 key 13'], ['Escape', 'escape 1 space 0 z 0 key 27']]) {
    await touch(cdp, 'touchStart', [await at(name)]);
    await reports(expected, 'the ' + name + ' key acts as the keyboard key');
    await touch(cdp, 'touchEnd', []);
    await reports(none, name + ' let go');
  }
  // A touch that starts on the screen and ends on a key holds the mouse button
  // (/inkey 1), not the key.
  const screenCentre = await centreOf(p, '#screen');
  await touch(cdp, 'touchStart', [screenCentre]);
  await touch(cdp, 'touchMove', [await at('ArrowRight')]);
  await sleep(300);
  check((await caption(p)) === none.replace('key 0', 'key 1'), 'a touch from the screen onto a key presses no key: ' + await caption(p));
  await touch(cdp, 'touchEnd', []);
  await reports(none, 'the touch lifted');
  await p.close();

  // A tap moves /mouse to the tapped page pixel and presses the left button.
  const tapSite = await serve(fs.realpathSync(siteOf(shippedFromSource(quorel, work, touchGame, 'touch'), 'touch')));
  servers.push(tapSite);
  const t = await browser.newPage();
  await t.emulate(PORTRAIT);
  await t.goto('http://127.0.0.1:' + tapSite.address().port + '/');
  await waitFor(t, () => window.quorelFrames > 0, 'the touch game starts');
  const screen = await rectOf(t, '#screen');
  const scale = screen.width / 400;
  const taps = [[screen.left + 100.5 * scale, screen.top + 60.5 * scale, 'tap 100 60'],
                [screen.left + 0.2, screen.top + 0.2, 'tap 0 0'],
                [screen.right - 0.2, screen.bottom - 0.2, 'tap 399 299']];
  for (const [x, y, expected] of taps) {
    await t.touchscreen.tap(x, y);
    if (await waitFor(t, (e) => document.getElementById('caption').textContent === e, 'a tap gives ' + expected, 5000, expected))
      check(true, 'a tap reads back as /mouse at the tapped page pixel with the button pressed: ' + expected);
  }
} finally {
  await browser.close();
  servers.forEach((s) => s.close());
}
finish();
