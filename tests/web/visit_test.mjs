// A first visit, a second one offline, and one game after another, in headless
// Chromium with the example game's exported site. The first visit, on a throttled
// network, shows progress before the first frame; the engine starts without waiting
// for the soundfont, which is fetched from the start; the fonts come as WOFF2
// subsets, and a character outside them fetches the whole font. A second visit with
// the network off plays from the page's cache. Opening another game ends the one
// before completely; a failed open leaves it running.
// (Timings are not asserted: bench/web.sh measures the first frame.)
//   node visit_test.mjs QUOREL SHIPPED_GAME PAD_GAME RARE_GAME WORK NODE_MODULES
import fs from 'node:fs';
import path from 'node:path';
import { spawnSync } from 'node:child_process';
import { canvasPixels, check, exportSite, finish, launch, serve, shippedFromSource, waitFor, workFolder } from './browser.mjs';

const [quorel, shippedGame, padGame, rareGame, workRoot, nodeModules] = process.argv.slice(2);
const work = workFolder(workRoot);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const example = path.join(work, 'example');
fs.mkdirSync(example);
for (const name of ['start.qrx', 'result.scene', 'bgm.mid', 'catch.wav', 'miss.wav', 'score.txt'])
  fs.copyFileSync(path.join(shippedGame, name), path.join(example, name));
const site = path.join(work, 'site');
exportSite(quorel, example, site);
const padFolder = shippedFromSource(quorel, work, padGame, 'pad');
const rareFolder = shippedFromSource(quorel, work, rareGame, 'rare');
for (const [zip, folder] of [['pad.zip', padFolder], ['rare.zip', rareFolder], ['example.zip', example]])
  spawnSync('zip', ['-q', '-r', path.join(site, zip), '.'], { cwd: folder });
fs.writeFileSync(path.join(site, 'damaged.zip'), 'PK\x03\x04 no archive');

const browser = await launch(nodeModules, work, ['--js-flags=--expose-gc']);
const server = await serve(fs.realpathSync(site));
const url = 'http://127.0.0.1:' + server.address().port + '/';
try {
  // The first visit, throttled, with the soundfont held back until the first frame.
  const page = await browser.newPage();
  page.on('pageerror', (e) => console.log('page error: ' + e.message));
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 40,
    downloadThroughput: 10e6 / 8, uploadThroughput: 10e6 / 8 });
  const requested = [];
  await page.setRequestInterception(true);
  let releaseSoundfont;
  const soundfontHeld = new Promise((r) => { releaseSoundfont = r; });
  page.on('request', async (request) => {
    requested.push(new URL(request.url()).pathname);
    if (request.url().endsWith('.sf2')) await soundfontHeld;
    request.continue().catch(() => {});
  });
  await page.evaluateOnNewDocument(() => {
    document.addEventListener('DOMContentLoaded', () => {
      window.progressAtStart = !document.getElementById('progress').hidden;
    });
  });
  await page.goto(url);
  const framed = await waitFor(page, () => window.quorelFrames > 0, 'the first frame comes without the soundfont', 60000);
  check(await page.evaluate(() => window.progressAtStart === true), 'progress is shown from the start of the page');
  if (framed) {
    check(await page.evaluate(() => document.getElementById('progress').hidden), 'the progress goes at the first frame');
    check(requested.includes('/TimGM6mb.sf2'), 'the soundfont is asked for by then, in the background');
    const fonts = requested.filter((p) => p.startsWith('/fonts/'));
    check(fonts.length > 0 && fonts.every((p) => p.endsWith('.woff2') || p.endsWith('subset.bin')) &&
          !fonts.some((p) => p.startsWith('/fonts/full/')),
          'only the WOFF2 subsets of the fonts are fetched: ' + fonts.join(' '));
    const subset = fs.readFileSync(path.join(site, 'fonts', 'ipagp.woff2')), full = fs.readFileSync(path.join(site, 'fonts', 'full', 'ipagp.woff2'));
    check(subset.subarray(0, 4).toString() === 'wOF2' && subset.length < full.length / 2,
          'the subset is WOFF2 and smaller than the whole font (' + subset.length + ' < ' + full.length + ')');
  }
  releaseSoundfont();
  await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: false });

  // The second visit, offline, from the service worker's cache.
  await page.evaluate(() => navigator.serviceWorker.ready.then(() => { window.swReady = true; }));
  const kept = await waitFor(page, () => window.swReady && navigator.serviceWorker.controller !== null,
                             'the service worker keeps the site', 30000);
  if (kept) {
    await page.setOfflineMode(true);
    await page.reload();
    if (await waitFor(page, () => window.quorelFrames > 0 && document.getElementById('caption').textContent.includes('ほしあつめ'),
                      'the game plays offline', 30000))
      check(true, 'a second visit with the network off plays the game from the cache');
    const manifest = await page.$eval('link[rel=manifest]', (l) => fetch(l.href).then((r) => r.json()));
    check(manifest.name === 'example' && manifest.icons.length > 0, 'the manifest names the game and its icon: ' + manifest.name);
    await page.setOfflineMode(false);
  }
  await page.close();

  // A character outside the subset: the whole font is fetched for it; a game
  // exported with such a character has it in its own subset. The glyphs drawn are
  // the same either way.
  const rareSite = path.join(work, 'rare-site');
  exportSite(quorel, rareFolder, rareSite);
  const rareServer = await serve(fs.realpathSync(rareSite));
  const drawn = [];
  for (const [address, wanted, unwanted] of [
    [url + '?game=rare.zip', '/fonts/full/ipagp.woff2', null],
    ['http://127.0.0.1:' + rareServer.address().port + '/', '/fonts/ipagp.woff2', '/fonts/full/ipagp.woff2']]) {
    const rare = await browser.newPage();
    const fetched = [];
    rare.on('request', (r) => fetched.push(new URL(r.url()).pathname));
    await rare.goto(address);
    if (await waitFor(rare, () => document.getElementById('caption').textContent === 'drawn', 'the rare character is drawn')) {
      await sleep(200);
      check(fetched.includes(wanted) && !fetched.includes(unwanted), 'the rare character fetches ' + wanted +
            (unwanted ? ', not ' + unwanted : '') + ': ' + fetched.filter((p) => p.startsWith('/fonts')).join(' '));
      drawn.push(await canvasPixels(rare));
    }
    await rare.close();
  }
  rareServer.close();
  if (drawn.length === 2) {
    const inked = drawn[0].data.filter((v, i) => i % 4 === 0 && v > 128).length;
    check(inked > 0 && JSON.stringify(drawn[0].data) === JSON.stringify(drawn[1].data),
          'the rare character is drawn alike from the whole font and from the game\'s subset (' + inked + ' bright pixels)');
  }

  // Ten switches between two games (the pad game last), then a failed open.
  const p = await browser.newPage();
  await p.goto(url + '?game=pad.zip');
  await waitFor(p, () => document.getElementById('caption').textContent.startsWith('left'), 'the pad game runs');
  for (let i = 0; i < 10; ++i) {
    const [zip, caption] = i % 2 ? ['pad.zip', 'left'] : ['example.zip', 'ほしあつめ'];
    await p.evaluate((z) => fetch(z).then((r) => r.arrayBuffer()).then((b) => window.quorelPlayer.playZip(z, b)), zip);
    await waitFor(p, (c) => document.getElementById('caption').textContent.includes(c), 'switch ' + (i + 1) + ' shows ' + zip, 20000, caption);
  }
  await sleep(500);
  const title = await p.evaluate(() => document.getElementById('caption').textContent);
  check(title.startsWith('left'), 'the last game keeps its caption: ' + title);
  await p.evaluate(() => { gc(); });
  await sleep(200);
  await p.evaluate(() => { gc(); });
  const alive = await p.evaluate(() => window.quorelPlayer.enginesAlive());
  check(alive <= 2, 'the games switched away from are let go (' + alive + ' of 11 engines alive)');
  await p.evaluate(() => fetch('damaged.zip').then((r) => r.arrayBuffer()).then((b) => window.quorelPlayer.playZip('damaged.zip', b)));
  const notes = await p.evaluate(() => document.getElementById('notes').textContent);
  await p.keyboard.down('ArrowLeft');
  const running = await waitFor(p, () => document.getElementById('caption').textContent.startsWith('left 1'), 'the game still runs after a failed open');
  await p.keyboard.up('ArrowLeft');
  check(running && /damaged/.test(notes), 'a failed open says why and leaves the running game running (' + notes + ')');
} finally {
  await browser.close();
  server.close();
}
finish();
