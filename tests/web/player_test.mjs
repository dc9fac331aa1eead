// The player page in headless Chromium: the example game as shipped (enciphered),
// played from the site that quorel --export-web wrote, against the native program's
// page 0 (saved by a plain copy of the game that ends at its title screen); and a
// game that writes, keeps and reads a data file.
//   node player_test.mjs QUOREL PLAIN_GAME SHIPPED_GAME SAVES_GAME WORK NODE_MODULES
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { basketAlike, canvasPixels, check, exportSite as exportWith, finish, launch, serve, shippedFromSource as shippedWith, waitFor, workFolder } from './browser.mjs';

const [quorel, plainGame, shippedGame, savesGame, workRoot, nodeModules] = process.argv.slice(2);
const work = workFolder(workRoot);
const shippedFromSource = (source, name) => shippedWith(quorel, work, source, name);
const exportSite = (game, out) => exportWith(quorel, game, out);

// The native program's page 0 at the title screen.
function nativeTitleScreen() {
  const folder = path.join(work, 'native');
  fs.cpSync(plainGame, folder, { recursive: true });
  const script = fs.readFileSync(path.join(folder, 'start.qrs'), 'latin1');
  const stop = '/gosub *draw_title\r\n';
  if (!script.includes(stop)) throw new Error('the example game has no ' + stop.trim());
  fs.writeFileSync(path.join(folder, 'start.qrs'),
                   script.replace(stop, stop + '/picsave 0,$@form + "page0.bmp"\r\n/exit\r\n'), 'latin1');
  const r = spawnSync(quorel, ['--headless', path.join(folder, 'start.qrs')], { encoding: 'utf8' });
  if (r.status !== 0) throw new Error('the native program failed: ' + r.stderr);
  return path.join(folder, 'page0.bmp');
}

// The game as shipped beside the program.
function shippedExample() {
  const folder = path.join(work, 'example');
  fs.mkdirSync(folder);
  for (const name of ['start.qrx', 'result.scene', 'bgm.mid', 'catch.wav', 'miss.wav', 'score.txt'])
    fs.copyFileSync(path.join(shippedGame, name), path.join(folder, name));
  return folder;
}

// The pixels of an uncompressed bottom-up 24- or 32-bit bitmap as [r, g, b] rows.
function readBitmap(file) {
  const b = fs.readFileSync(file);
  const offset = b.readUInt32LE(10), width = b.readInt32LE(18), height = b.readInt32LE(22), bits = b.readUInt16LE(28);
  const rowBytes = Math.ceil(width * bits / 32) * 4, h = Math.abs(height);
  const px = (x, y) => {
    const row = height > 0 ? h - 1 - y : y;
    const at = offset + row * rowBytes + x * bits / 8;
    return [b[at + 2], b[at + 1], b[at]];
  };
  return { width, height: h, px };
}

const dialogText = (page) => page.evaluate(() => {
  const d = [...document.querySelectorAll('dialog')].find((x) => x.open);
  return d ? d.querySelector('.title').textContent + '|' + d.querySelector('.text').textContent : null;
});
// A real click of the mouse on the button.
const click = (page, selector) => page.click(selector);

const browser = await launch(nodeModules, work, ['--autoplay-policy=no-user-gesture-required']);
const servers = [];
try {
  // The example game: its first frame, then the basket on the arrow keys.
  const site = path.join(work, 'example-site');
  const nativePage0 = nativeTitleScreen();
  exportSite(shippedExample(), site);
  const exampleServer = await serve(fs.realpathSync(site));
  servers.push(exampleServer);
  const page = await browser.newPage();
  await page.setViewport({ width: 900, height: 700 });
  page.on('pageerror', (e) => console.log('page error: ' + e.message));
  await page.goto('http://127.0.0.1:' + exampleServer.address().port + '/');
  if (await waitFor(page, () => window.quorelFrames > 0 && document.getElementById('caption').textContent.includes('ほしあつめ'), 'the title screen is shown')) {
    await new Promise((r) => setTimeout(r, 300));
    const shot = await canvasPixels(page);
    const native = readBitmap(nativePage0);
    check(shot.width === native.width && shot.height === native.height, 'the canvas has page 0\'s size ' + shot.width + 'x' + shot.height);
    // The title screen's text lies in the title picture and in the lines below it.
    const text = [[112, 30, 228, 70], [60, 136, 340, 132]];
    const inText = (x, y) => text.some(([l, t, w, h]) => x >= l && y >= t && x < l + w && y < t + h);
    let differ = 0, compared = 0;
    for (let y = 0; y < native.height; ++y)
      for (let x = 0; x < native.width; ++x) {
        if (inText(x, y)) continue;
        compared++;
        const [r, g, b] = native.px(x, y), at = (y * shot.width + x) * 4;
        if (shot.data[at] !== r || shot.data[at + 1] !== g || shot.data[at + 2] !== b) differ++;
      }
    check(differ === 0, 'the first frame matches native page 0 outside the text (' + differ + ' of ' + compared + ' pixels differ)');
    const fitted = await page.evaluate(() => { const c = document.getElementById('screen'); return c.getBoundingClientRect().width / c.width; });
    check(fitted >= 1 && Number.isInteger(fitted), 'the page is shown at a whole zoom (' + fitted + ')');

    // A key starts the game; the basket (32 wide, at y 252) starts at x 184.
    await page.keyboard.press('Space');
    await new Promise((r) => setTimeout(r, 1500));
    const before = await canvasPixels(page);
    await page.keyboard.down('ArrowLeft');
    await new Promise((r) => setTimeout(r, 1500));
    await page.keyboard.up('ArrowLeft');
    const alike = basketAlike(before, 184, await canvasPixels(page), 0);
    check(alike > 0.9, 'the left arrow moves the basket to the left edge (' + Math.round(100 * alike) + '% alike)');
  }
  await page.close();

  // The saves game: a missing file's error box, a message box answered by a click,
  // a data file kept across a reload.
  const savesSite = path.join(work, 'saves-site');
  exportSite(shippedFromSource(savesGame, 'saves'), savesSite);
  const savesServer = await serve(fs.realpathSync(savesSite));
  servers.push(savesServer);
  const url = 'http://127.0.0.1:' + savesServer.address().port + '/';
  const p = await browser.newPage();
  await p.goto(url);
  await waitFor(p, () => document.querySelector('#message-box').open, 'the first box is shown');
  check((await dialogText(p)) === 'saves|書きますか？', 'the box has its title and text: ' + await dialogText(p));
  await click(p, '#message-box button[value="7"]');
  await waitFor(p, () => document.querySelector('#message-box').open && document.querySelector('#message-box .title').textContent.startsWith('エラー'), 'the missing file\'s error box is shown');
  const missing = await dialogText(p);
  check(/COUNT\.TXT/.test(missing) && /\/open/.test(missing), 'the error box names the file and the command: ' + missing);
  const icon = await p.$eval('#message-box .icon', (i) => i.dataset.icon + '|' + i.textContent + '|' + getComputedStyle(i, '::before').content);
  check(icon === 'warning||"!"', 'the error box\'s icon is drawn by the page, no emoji: ' + icon);
  await click(p, '#message-box button');
  await waitFor(p, () => document.getElementById('console').textContent.includes('/open'), 'the error line is in the console');
  const counted = await p.$eval('#console-toggle', (b) => b.textContent);
  check(counted === 'コンソール (1)', 'the console button counts its one line: ' + counted);

  await p.reload();
  await waitFor(p, () => document.querySelector('#message-box').open, 'the box is shown after a reload');
  await click(p, '#message-box button[value="6"]');
  await waitFor(p, () => document.querySelector('#message-box .text').textContent === '書きました。', 'the file is written');
  await click(p, '#message-box button');
  await p.evaluate(() => window.quorelPlayer.sync());
  const saved = await p.evaluate(() => window.quorelPlayer.savedFiles().then((files) => files.map((f) => f.name + '=' + new TextDecoder().decode(f.bytes))));
  check(saved.length === 1 && saved[0].startsWith('saved/Count.txt=') && saved[0].includes('kept 42'), 'the written file is kept: ' + saved.join(', '));

  await p.reload();
  await waitFor(p, () => document.querySelector('#message-box').open, 'the box is shown after the second reload');
  await click(p, '#message-box button[value="7"]');
  await waitFor(p, () => document.querySelector('#message-box .title').textContent === 'read back', 'the file is read back');
  check((await dialogText(p)) === 'read back|kept 42', 'the file read back holds what was written: ' + await dialogText(p));

  // Games from a .zip the address names: packed in a folder of its own, damaged, or
  // without a script.
  const { writeZip } = await import(pathToFileURL(path.join(nodeModules, '..', 'player', 'zip.js')));
  const savesFolder = path.join(work, 'saves');
  const packed = [];
  for (const name of fs.readdirSync(savesFolder, { recursive: true }))
    if (fs.statSync(path.join(savesFolder, name)).isFile())
      packed.push({ name: 'ゲーム/' + name, bytes: new Uint8Array(fs.readFileSync(path.join(savesFolder, name))) });
  fs.writeFileSync(path.join(savesSite, 'packed.zip'), Buffer.from(await writeZip(packed).arrayBuffer()));
  fs.writeFileSync(path.join(savesSite, 'damaged.zip'), Buffer.from('PK\x03\x04 this is no archive'));
  fs.writeFileSync(path.join(savesSite, 'noscript.zip'),
                   Buffer.from(await writeZip([{ name: 'readme.txt', bytes: new TextEncoder().encode('hi') }]).arrayBuffer()));
  fs.writeFileSync(path.join(savesSite, 'twostarts.zip'), Buffer.from(await writeZip(['a', 'b'].map((folder) =>
    ({ name: folder + '/start.qrs', bytes: new TextEncoder().encode('/exit\r\n') }))).arrayBuffer()));
  await p.goto(url + '?game=' + encodeURIComponent('packed.zip?v=2'));
  await waitFor(p, () => document.querySelector('#message-box').open, 'a game packed in a .zip (its address with a query) starts');
  check((await dialogText(p)) === 'saves|書きますか？', 'the game from the .zip shows its first box: ' + await dialogText(p));
  for (const [zip, expected] of [['damaged.zip', /damaged|not a \.zip/], ['noscript.zip', /start\.qrx/],
                                 ['twostarts.zip', /二つのフォルダ.*a\/start\.qrs, b\/start\.qrs/]]) {
    await p.goto(url + '?game=' + zip);
    await waitFor(p, () => document.getElementById('notes').textContent.length > 0, zip + ' gets a message');
    const notes = await p.evaluate(() => document.getElementById('notes').textContent);
    check(expected.test(notes), zip + ': ' + notes);
  }

  // A script that computes for ever leaves the page responsive.
  const busyFolder = shippedFromSource(path.join(savesGame, '..', 'busy'), 'busy');
  fs.writeFileSync(path.join(savesSite, 'busy.zip'), Buffer.from(await writeZip(
    [{ name: 'start.qrx', bytes: new Uint8Array(fs.readFileSync(path.join(busyFolder, 'start.qrx'))) }]).arrayBuffer()));
  await p.goto(url + '?game=busy.zip');
  await waitFor(p, () => window.quorelFrames > 0, 'the busy game starts');
  await new Promise((r) => setTimeout(r, 1000));
  const asked = Date.now();
  const answered = await Promise.race([p.evaluate(() => 'answered'), new Promise((r) => setTimeout(() => r('no answer'), 5000))]);
  check(answered === 'answered', 'the page answers while a script loops for ever (' + answered + ' after ' + (Date.now() - asked) + ' ms)');
} finally {
  await browser.close();
  servers.forEach((s) => s.close());
}
finish();
