// What a game writes, kept in the browser (headless Chromium): a file reaches the
// storage when the game closes it, so a reload 100 ms after /close keeps it; a tab
// stores only what it wrote itself; saves belong to the game, not to the name of its
// .zip; a downloaded saves .zip brought back with "import saves". Also the games as
// authors have them: a plain start.qrs folder exported (and as one .zip), and a zip
// made on Linux with Japanese UTF-8 names.
//   node saves_test.mjs QUOREL COMMIT_GAME JAPANESE_GAME WORK NODE_MODULES
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { check, exportSite, finish, launch, plainFromSource, serve, waitFor, workFolder } from './browser.mjs';

const [quorel, commitGame, japaneseGame, workRoot, nodeModules] = process.argv.slice(2);
const work = workFolder(workRoot);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The game's records in the browser's storage, as {name: text}.
const stored = (page) => page.evaluate(() => new Promise((resolve, reject) => {
  const open = indexedDB.open('quorel-saves', 1);
  open.onerror = () => reject(open.error);
  open.onsuccess = () => {
    const store = open.result.transaction('files').objectStore('files');
    const keys = store.getAllKeys(), values = store.getAll();
    values.onsuccess = () => {
      const out = {};
      keys.result.forEach((k, i) => { out[k[0] + ':' + k[1]] = new TextDecoder().decode(values.result[i].subarray(0, 12)).trim(); });
      open.result.close();
      resolve(out);
    };
  };
}));
const ofGame = (records) => Object.fromEntries(Object.entries(records).map(([k, v]) => [k.slice(k.indexOf(':') + 1), v]));
const keysOf = (records) => new Set(Object.keys(records).map((k) => k.slice(0, k.indexOf(':'))));

// Answers the commit game's two input boxes: the file to write and its text.
async function write(page, name, text) {
  await page.bringToFront();
  for (const [prompt, answer] of [['file', name], ['text', text]]) {
    await page.waitForFunction((p) => document.querySelector('#input-box')?.open &&
                                      document.querySelector('#input-box .text').textContent === p,
                               { timeout: 20000, polling: 50 }, prompt);
    await page.$eval('#input-box .field', (f, a) => { f.value = a; }, answer);
    await page.click('#input-box button.ok');
  }
  await page.waitForFunction((n) => document.getElementById('caption').textContent === 'closed ' + n,
                             { timeout: 20000, polling: 'mutation' }, name);
}

const browser = await launch(nodeModules, work);
const servers = [];
try {
  // The commit game as an author has it: a plain start.qrs, beside files it does not need.
  const game = plainFromSource(work, commitGame, 'commit');
  fs.writeFileSync(path.join(game, 'tool.exe'), 'MZ not for the web');
  fs.writeFileSync(path.join(game, 'helper'), Buffer.from([0x7f, 0x45, 0x4c, 0x46, 2, 1, 1]));
  fs.writeFileSync(path.join(game, '.notes'), 'hidden');
  fs.mkdirSync(path.join(game, 'CMakeFiles'));
  fs.writeFileSync(path.join(game, 'CMakeFiles', 'x.o'), 'object');
  const site = path.join(work, 'commit-site');
  const printed = exportSite(quorel, game, site);
  const listed = JSON.parse(fs.readFileSync(path.join(site, 'game', 'files.json'), 'utf8'));
  check(JSON.stringify(listed) === '["start.qrs"]', 'a start.qrs folder exports with only what the game needs: ' + listed.join(', '));
  check(['tool.exe', 'helper', '.notes', 'CMakeFiles'].every((n) => printed.includes('left out: ' + n)),
        'what was left out is listed:\n' + printed.trim());
  const zipped = path.join(work, 'commit-site.zip');
  exportSite(quorel, game, zipped, ['--zip']);
  const unzip = spawnSync('unzip', ['-Z1', zipped], { encoding: 'utf8' });
  const entries = unzip.stdout.split('\n').filter(Boolean);
  check(entries.includes('index.html') && entries.includes('game/start.qrs') && entries.includes('sw.js') &&
        entries.length <= 1000, '--zip writes the site as one zip, index.html at its root (' + entries.length + ' files)');

  const server = await serve(fs.realpathSync(site));
  servers.push(server);
  const url = 'http://127.0.0.1:' + server.address().port + '/';
  const a = await browser.newPage();
  a.on('pageerror', (e) => console.log('page error: ' + e.message));
  await a.goto(url);
  await write(a, 'slot.txt', 'first');
  await sleep(100);
  await a.reload();
  await waitFor(a, () => document.querySelector('#input-box')?.open, 'the game starts again after the reload');
  const site1 = await stored(a);
  check(ofGame(site1)['slot.txt'] === 'first', 'a reload 100 ms after /close keeps the file: ' + JSON.stringify(site1));
  await write(a, 'shot.bmp', 'picture');
  await sleep(100);
  await a.reload();
  await waitFor(a, () => document.querySelector('#input-box')?.open, 'the game starts again after the second reload');
  const shot = ofGame(await stored(a))['shot.bmp'];
  check(shot && shot.startsWith('BM'), 'a reload 100 ms after /picsave keeps the picture');
  check([...keysOf(site1)].every((k) => k.startsWith('site-')), 'an exported site keeps saves under its own key: ' + [...keysOf(site1)]);

  // Two tabs: B writes slot.txt after A started; A then writes another file and
  // must not put back its older slot.txt.
  const b = await browser.newPage();
  await b.goto(url);
  await write(b, 'slot.txt', 'from B');
  await write(a, 'other.txt', 'from A');
  const both = ofGame(await stored(a));
  check(both['slot.txt'] === 'from B' && both['other.txt'] === 'from A' && both['shot.bmp']?.startsWith('BM'),
        'each tab stores only what it wrote: ' + JSON.stringify(both));
  await b.close();

  // Saves downloaded, then imported into a browser that has none.
  const downloads = path.join(work, 'downloads');
  fs.mkdirSync(downloads);
  const cdp = await a.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await a.click('#saves-button');
  check(await a.$eval('#saves-box', (d) => d.open && /IndexedDB/.test(d.textContent)), 'the saves box says where saves live');
  await a.click('#download');
  for (let i = 0; i < 100 && !fs.readdirSync(downloads).some((n) => n.endsWith('.zip')); ++i) await sleep(100);
  const saved = fs.readdirSync(downloads).find((n) => n.endsWith('.zip'));
  check(Boolean(saved), 'the saves download as a .zip: ' + saved);
  const fresh = await browser.createBrowserContext();
  const c = await fresh.newPage();
  await c.goto(url);
  await waitFor(c, () => document.querySelector('#input-box')?.open, 'the game starts in a fresh browser');
  check(Object.keys(await stored(c)).length === 0, 'a fresh browser has no saves');
  if (saved) {
    const chooser = await c.$('#import-file');
    await chooser.uploadFile(path.join(downloads, saved));
    await waitFor(c, () => document.getElementById('notes').textContent.includes('読み込みました'), 'the saves are imported');
    const imported = ofGame(await stored(c));
    check(imported['slot.txt'] === 'from B' && imported['other.txt'] === 'from A' && imported['shot.bmp']?.startsWith('BM'),
          'the imported saves are in the storage: ' + JSON.stringify(imported));
    const seen = await c.evaluate(() => window.quorelPlayer.savedFiles().then((files) => files.map((f) => f.name).sort().join(',')));
    check(seen === 'other.txt,shot.bmp,slot.txt', 'the restarted game has the imported files: ' + seen);
  }
  await fresh.close();

  // Two different games in zips of one name keep separate saves; the same game in a
  // zip of another name finds its own.
  const variant = plainFromSource(work, commitGame, 'variant');
  fs.appendFileSync(path.join(variant, 'start.qrs'), '; another game\r\n');
  for (const [folder, from] of [['one', game], ['two', variant], ['three', game]]) {
    fs.mkdirSync(path.join(site, folder));
    const name = folder === 'three' ? 'game (1).zip' : 'game.zip';
    spawnSync('zip', ['-q', '-r', path.join(site, folder, name), 'start.qrs'], { cwd: from });
  }
  // Saves an earlier version of the page kept by the zip's name move to the game.
  await a.evaluate(() => new Promise((resolve, reject) => {
    let h = 0;
    for (const c of 'game.zip') h = (h * 31 + c.codePointAt(0)) >>> 0;
    const open = indexedDB.open('/save', 21);
    open.onupgradeneeded = () => open.result.createObjectStore('FILE_DATA');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const tx = open.result.transaction('FILE_DATA', 'readwrite');
      tx.objectStore('FILE_DATA').put({ timestamp: new Date(), mode: 33206, contents: new TextEncoder().encode('from before') },
                                      '/save/game_' + h.toString(16) + '/old.txt');
      tx.oncomplete = () => { open.result.close(); resolve(); };
    };
  }));
  await a.goto(url + '?game=one/game.zip');
  await waitFor(a, () => document.querySelector('#input-box')?.open, 'game one starts');
  const moved = await a.evaluate(() => window.quorelPlayer.savedFiles().then((files) => files.map((f) => f.name + '=' + new TextDecoder().decode(f.bytes))));
  check(moved.join() === 'old.txt=from before', 'the saves an earlier page kept for the zip\'s name are the game\'s: ' + moved.join());
  await write(a, 'z.txt', 'game one');
  await a.goto(url + '?game=two/game.zip');
  await waitFor(a, () => document.querySelector('#input-box')?.open, 'the other game.zip starts');
  const second = await a.evaluate(() => window.quorelPlayer.savedFiles().then((files) => files.map((f) => f.name)));
  check(!second.includes('z.txt'), 'another game of the same zip name has no saves of the first: ' + second.join(', '));
  await a.goto(url + '?game=three/game%20(1).zip&x=1');
  await waitFor(a, () => document.querySelector('#input-box')?.open, 'the first game under another zip name (and a query) starts');
  const third = await a.evaluate(() => window.quorelPlayer.savedFiles().then((files) => files.map((f) => f.name)));
  check(third.includes('z.txt'), 'the same game under another zip name finds its saves: ' + third.join(', '));

  // A zip made on Linux: UTF-8 names, no UTF-8 flag.
  const japanese = plainFromSource(work, japaneseGame, 'japanese');
  spawnSync('zip', ['-q', '-r', path.join(site, 'japanese.zip'), '.'], { cwd: japanese });
  await a.goto(url + '?game=japanese.zip');
  if (await waitFor(a, () => document.getElementById('caption').textContent === 'read found', 'a zip -r game with Japanese names finds its files'))
    check(true, 'a zip -r game with Japanese names plays');
  else console.log('  notes: ' + await a.evaluate(() => document.getElementById('notes').textContent));
} finally {
  await browser.close();
  servers.forEach((s) => s.close());
}
finish();
