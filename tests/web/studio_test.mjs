// The studio page in headless Chromium: typing (with an input method), diagnostics,
// hover, completion, runs and their transcript, the error box and its line, Stop on an
// endless loop, projects kept across a reload and between two tabs, a broken zip,
// share links (opened in a fresh profile, cut short), renaming a label and a file, the
// published site (deflated) played in the player and offline, and a tablet in landscape.
//   node studio_test.mjs PLAYER_FOLDER WORK NODE_MODULES
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { check, finish, launch, serve, waitFor, workFolder } from './browser.mjs';

const [playerFolder, workRoot, nodeModules] = process.argv.slice(2);
const work = workFolder(workRoot);
const { KnownDevices } = createRequire(path.join(nodeModules, 'index.js'))('puppeteer-core');
const server = await serve(fs.realpathSync(playerFolder));
const base = 'http://127.0.0.1:' + server.address().port + '/';
const browser = await launch(nodeModules, work, ['--autoplay-policy=no-user-gesture-required']);

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const doc = (page) => page.evaluate(() => quorelStudio.editor.text());
const setDoc = (page, text) => page.evaluate((t) => {
  const v = quorelStudio.editor.view;
  v.dispatch({ changes: { from: 0, to: v.state.doc.length, insert: t } });
}, text);
const transcript = (page) => page.evaluate(() => [...document.getElementById('transcript').children].map((l) => l.textContent).join('\n') + '\n');
const cursorLine = (page) => page.evaluate(() => {
  const s = quorelStudio.editor.view.state;
  return s.doc.lineAt(s.selection.main.head).number;
});
// The markers of the diagnostics shown, as their messages.
const diagnostics = (page) => page.evaluate(() =>
  [...document.querySelectorAll('.cm-lint-marker')].length + ':' +
  [...document.querySelectorAll('.cm-lintRange-error, .cm-lintRange-warning')].map((e) => e.textContent).join('|'));

const openFile = (page, name) => page.evaluate((n) =>
  [...document.querySelectorAll('#file-list li')].find((li) => li.dataset.name === n).querySelector('.name').click(), name);
// The light pixels of the screen's top rows, where the first lines of text go.
const litPixels = (page) => page.evaluate(() => {
  const c = document.getElementById('screen'), d = c.getContext('2d').getImageData(0, 0, c.width, 40).data;
  let n = 0;
  for (let i = 0; i < d.length; i += 4) if (d[i] > 128) n++;
  return n;
});

async function openStudio(page, url = base + 'studio.html', desktop = true) {
  page.on('pageerror', (e) => console.log('page error: ' + e.message));
  page.on('dialog', (d) => d.accept(d.defaultValue()));
  if (desktop) await page.setViewport({ width: 1400, height: 800 });
  await page.goto(url);
  return waitFor(page, () => window.quorelStudioReadyAt > 0, 'the studio is ready');
}

async function runAndWait(page, what, expectation) {
  await page.focus('.cm-content');
  await page.keyboard.down('Control');
  await page.keyboard.press('Enter');
  await page.keyboard.up('Control');
  return waitFor(page, expectation, what);
}

try {
  const page = await browser.newPage();
  await openStudio(page);
  check((await doc(page)).includes('/msg'), 'a first project is made with a script');

  // Typing, the language's checker as diagnostics, and the fix.
  await setDoc(page, '');
  await page.click('.cm-content');
  await page.keyboard.type('/msg "hello"\n/colr 1,2,3\n');
  await waitFor(page, () => document.querySelectorAll('.cm-lintRange-error').length > 0, 'an unknown command is marked as an error');
  check(/colr/.test(await diagnostics(page)), 'the error lies on the unknown command: ' + await diagnostics(page));
  await page.evaluate(() => {
    const v = quorelStudio.editor.view, at = v.state.doc.toString().indexOf('colr');
    v.dispatch({ changes: { from: at + 3, insert: 'o' } });
  });
  await waitFor(page, () => document.querySelectorAll('.cm-lintRange-error').length === 0, 'the diagnostic goes after the fix');

  // Japanese through an input method: one composition, the cursor behind it.
  await page.evaluate(() => {
    const v = quorelStudio.editor.view;
    v.dispatch({ selection: { anchor: v.state.doc.length } });
    v.focus();
  });
  const cdp = await page.createCDPSession();
  await page.keyboard.type('/msg "');
  await cdp.send('Input.imeSetComposition', { text: 'にほんご', selectionStart: 4, selectionEnd: 4 });
  await cdp.send('Input.imeSetComposition', { text: '日本語', selectionStart: 3, selectionEnd: 3 });
  await cdp.send('Input.insertText', { text: '日本語' });
  await page.keyboard.type('"');
  const typed = await doc(page);
  check(typed.endsWith('/msg "日本語"') && !typed.includes('にほんご'), 'the composition is typed once: ' + JSON.stringify(typed.slice(-12)));
  check(await page.evaluate(() => quorelStudio.editor.view.state.selection.main.head === quorelStudio.editor.view.state.doc.length),
        'the cursor stands behind the composed text');
  await sleep(400);
  check(await page.evaluate(() => document.querySelectorAll('.cm-lintRange-error, .cm-lintRange-warning').length === 0),
        'the composed line has no diagnostic');

  // Hover over a command word shows its entry of the manual.
  const at = await page.evaluate(() => {
    const v = quorelStudio.editor.view, c = v.coordsAtPos(2);
    return { x: c.left, y: (c.top + c.bottom) / 2 };
  });
  await page.mouse.move(at.x + 1, at.y);
  await waitFor(page, () => /\/msg value/.test(document.querySelector('.cm-tooltip-hover')?.textContent || ''), 'hover shows /msg\'s entry');

  // F1 opens the manual in the page at the command under the cursor.
  await page.evaluate(() => { quorelStudio.editor.view.dispatch({ selection: { anchor: 2 } }); quorelStudio.editor.view.focus(); });
  await page.keyboard.press('F1');
  await waitFor(page, () => {
    const pane = document.getElementById('manual-pane'), h = document.getElementById('msg');
    return !pane.hidden && h && Math.abs(h.getBoundingClientRect().top - pane.getBoundingClientRect().top) < 60;
  }, 'F1 shows /msg\'s section of the manual');
  await page.type('#manual-search', 'ループ');
  await waitFor(page, () => document.querySelectorAll('#manual-results li:not(.none)').length > 0, 'the manual can be searched');

  // Completion of a label.
  await setDoc(page, '/msg "a"\n/gosub \n/exit\n*greet\n/msg "greeted"\n/ret\n');
  await page.evaluate(() => {
    const v = quorelStudio.editor.view;
    v.dispatch({ selection: { anchor: v.state.doc.line(2).to } });
    v.focus();
  });
  await page.keyboard.type('*g');
  if (await waitFor(page, () => /\*greet/.test(document.querySelector('.cm-tooltip-autocomplete')?.textContent || ''), 'the label is offered')) {
    await sleep(300);  // the editor takes no Enter from a list just opened
    await page.keyboard.press('Enter');
    check((await doc(page)).split('\n')[1] === '/gosub *greet', 'the label is completed: ' + (await doc(page)).split('\n')[1]);
  }

  // Go to label (F12) from a /gosub.
  const completed = await doc(page);
  await setDoc(page, '/gosub *greet\n/exit\n*greet\n/ret\n');
  await page.evaluate(() => {
    quorelStudio.editor.view.dispatch({ selection: { anchor: 9 } });
    quorelStudio.editor.view.focus();
  });
  await page.keyboard.press('F12');
  await waitFor(page, () => {
    const s = quorelStudio.editor.view.state;
    return s.doc.lineAt(s.selection.main.head).number === 3;
  }, 'F12 goes to the label');

  // Rename (F2) of a label: its definition and every jump to it.
  await setDoc(page, '/gosub *greet\n/go greet\n*greet\n/ret\n');
  await page.evaluate(() => {
    quorelStudio.editor.view.dispatch({ selection: { anchor: 10 } });
    quorelStudio.editor.view.focus();
  });
  await page.keyboard.press('F2');
  if (await waitFor(page, () => !!document.querySelector('.cm-lsp-rename-panel input'), 'F2 asks for the new name')) {
    await page.evaluate(() => { document.querySelector('.cm-lsp-rename-panel input').value = 'hello'; });
    await page.keyboard.press('Enter');
    if (await waitFor(page, () => quorelStudio.editor.text() === '/gosub *hello\n/go hello\n*hello\n/ret\n', 'F2 renames the label'))
      check(true, 'the label is renamed at its definition and at every jump to it');
  }
  await setDoc(page, completed);

  // A run: the screen and the transcript.
  if (await runAndWait(page, 'the run ends', () => /スクリプトの最後まで/.test(document.getElementById('transcript').textContent))) {
    const t = await transcript(page);
    check(/text\t0\t0\t0\ta\n/.test(t) && /text\t0\t0\t\d+\tgreeted/.test(t), 'the transcript panel shows the run');
    const lit = await litPixels(page);
    check(lit > 20, 'the text is drawn on the screen (' + lit + ' light pixels)');
  }

  // With the trace: its lines in their panel, each going to its script line.
  await page.click('#trace');
  if (await runAndWait(page, 'the trace is shown', () => /start\.qrs:5: \/msg "greeted"/.test(document.getElementById('trace-panel').textContent))) {
    await page.evaluate(() => [...document.querySelectorAll('#trace-panel .link')].find((l) => /:5: /.test(l.textContent)).click());
    check(await cursorLine(page) === 5, 'a trace line goes to its script line');
  }
  await page.click('#trace');

  // An error: the box, and the cursor on its line.
  await setDoc(page, '/msg "before"\n\n/color 300,0,0\n');
  await page.evaluate(() => quorelStudio.editor.view.dispatch({ selection: { anchor: 0 } }));
  if (await runAndWait(page, 'the error box opens', () => document.getElementById('message-box')?.open)) {
    check(await cursorLine(page) === 3, 'the cursor is on the error\'s line');
    check(/start\.qrs:3: error: /.test(await transcript(page)), 'the panel names the line');
    await page.click('#message-box button');
  }

  // An endless loop, stopped at once; the page stays responsive and runs again.
  await setDoc(page, '*again\n$n=$n+1\n/go again\n');
  await runAndWait(page, 'the loop runs', () => !document.getElementById('stop').disabled);
  await sleep(500);
  const stoppedAt = Date.now();
  await page.click('#stop');
  const responsive = await page.evaluate(() => performance.now());
  check(Date.now() - stoppedAt < 2000 && responsive > 0, 'Stop returns at once, the page answers');
  check(await page.evaluate(() => !quorelStudio.runner.running), 'the run is stopped');
  await setDoc(page, '/msg "again"\n');
  await runAndWait(page, 'a run after Stop works', () => /text\t0\t0\t0\tagain/.test(document.getElementById('transcript').textContent));

  // A second script: made in the page, linked, its findings and its run.
  await page.click('#new-file');  // the name asked for is taken as offered: sub.qrs
  await waitFor(page, () => quorelStudio.editor.view.state.doc.length === 0 && !!quorelStudio.project().files['sub.qrs'], 'a new file opens');
  await page.keyboard.type('/msg "in sub"\n/colr 1\n');
  await openFile(page, 'start.qrs');
  await setDoc(page, '/msg "start"\n/link "sub.qrs"\n');
  await waitFor(page, () => document.querySelectorAll('.cm-lint-marker').length === 0, 'the start script has no finding of its own');
  if (await runAndWait(page, 'the linked script runs', () => /in sub/.test(document.getElementById('transcript').textContent))) {
    await waitFor(page, () => document.getElementById('message-box')?.open, 'the linked script\'s error stops the run');
    check(await page.evaluate(() => quorelStudio.editor.name) === 'sub.qrs' && await cursorLine(page) === 2,
          'the error opens the linked script at its line');
    await page.click('#message-box button');
  }

  // Renaming and deleting a file in the page.
  const fileButton = (name, title) => page.evaluate((n, t) =>
    document.querySelector(`#file-list li[data-name="${n}"] button[title="${t}"]`).click(), name, title);
  await page.evaluate(() => { const asked = window.prompt; window.prompt = () => { window.prompt = asked; return 'lib.qrs'; }; });
  await fileButton('sub.qrs', '名前を変える');
  check(await page.evaluate(() => {
    const files = quorelStudio.project().files;
    return !files['sub.qrs'] && /in sub/.test(files['lib.qrs'].text) && !!document.querySelector('#file-list li[data-name="lib.qrs"]');
  }), 'a renamed file keeps its text under the new name');
  await fileButton('lib.qrs', '削除');
  check(await page.evaluate(() => !quorelStudio.project().files['lib.qrs'] && !document.querySelector('#file-list li[data-name="lib.qrs"]')),
        'a deleted file leaves the project');

  // The project is kept: a reload finds the last typing.
  await openFile(page, 'start.qrs');
  await setDoc(page, '; kept\n/title "studio site"\n/msg "from the studio"\n');
  await sleep(700);
  await page.reload();
  await waitFor(page, () => window.quorelStudioReadyAt > 0, 'the studio is ready after a reload');
  check((await doc(page)).startsWith('; kept') && await page.evaluate(() => Object.keys(quorelStudio.project().files).join() === 'start.qrs'),
        'the reload finds the project as typed, the deleted file gone');

  // Two tabs with the same project: the later save is told that the other changed it.
  const other = await browser.newPage();
  await openStudio(other);
  await setDoc(other, '; changed in the other tab\n');
  await sleep(700);
  await page.evaluate(() => {
    const v = quorelStudio.editor.view;
    v.dispatch({ changes: { from: 0, insert: '; and here\n' } });
  });
  await waitFor(page, () => !!document.getElementById('conflict-note'), 'the later save says another tab changed the project');
  check((await doc(other)).startsWith('; changed in the other tab'), 'the other tab\'s work is not overwritten');
  await page.evaluate(() => document.querySelector('#conflict-note button').click());
  await waitFor(page, () => quorelStudio.editor.text().startsWith('; changed in the other tab'), 'the other tab\'s version can be loaded');
  await other.close();
  await setDoc(page, '; kept\n/title "studio site"\n/msg "from the studio"\n');
  await sleep(700);

  // A broken zip: said, and the project stays.
  const broken = path.join(work, 'broken.zip');
  fs.writeFileSync(broken, 'PK\x03\x04 this is no archive');
  await (await page.$('#open-zip')).uploadFile(broken);
  await waitFor(page, () => /broken\.zip は読めませんでした/.test(document.getElementById('notes').textContent), 'a broken zip is reported');
  check((await doc(page)).startsWith('; kept'), 'the project stays after a broken zip');

  // A game made on Windows opened from its zip: a new project, its script read as code page 932.
  const game = path.join(work, 'windows-game.zip');
  const made = spawnSync('python3', ['-c', `import zipfile, sys
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('game/start.qrs', '/msg "ようこそ"\\r\\n'.encode('cp932'))
    z.writestr('game/pic.bmp', b'BM' + bytes(60))`, game]);
  check(made.status === 0, 'a zip is made: ' + made.stderr);
  await (await page.$('#open-zip')).uploadFile(game);
  await waitFor(page, () => quorelStudio.project().name === 'windows-game', 'the zip opens as a new project');
  check(await page.evaluate(() => JSON.stringify(Object.keys(quorelStudio.project().files).sort()) === '["pic.bmp","start.qrs"]' &&
    quorelStudio.editor.text() === '/msg "ようこそ"\n'), 'its folder is the project, its script read as code page 932');
  await waitFor(page, () => document.querySelectorAll('#projects option').length === 2, 'both projects are listed');
  await page.select('#projects', await page.evaluate(() => [...document.querySelectorAll('#projects option')].find((o) => o.textContent !== 'windows-game').value));
  await waitFor(page, () => quorelStudio.editor.text().startsWith('; kept'), 'the project list goes back to the first project');

  // A share link, opened in a fresh profile: the same project, read-only, the same run.
  // A project too big for chat programs' links is warned of.
  const long = Array.from({ length: 120 }, (_, i) => '/msg "' + (i * 7919 % 104729).toString(36) + Math.random().toString(36) + '"').join('\n');
  const kept = await doc(page);
  await setDoc(page, long);
  await page.click('#share');
  await waitFor(page, () => document.getElementById('share-box').open, 'the share box opens');
  check(await page.evaluate(() => {
    const box = document.getElementById('share-box');
    return box.querySelector('.link').value.length > 2000 && box.querySelector('.length').classList.contains('warn') &&
      box.querySelector('.length').textContent.includes(String(box.querySelector('.link').value.length));
  }), 'a link over 2000 characters is shown with its length and a warning');
  await page.evaluate(() => document.getElementById('share-box').close());
  await setDoc(page, kept);
  const link = await page.evaluate(() => quorelStudio.shareLink());
  check(link.includes('#share=') && link.length < 2000, 'the share link is short: ' + link.length);
  const fresh = await browser.createBrowserContext();
  const visitor = await fresh.newPage();
  await openStudio(visitor, link);
  check((await doc(visitor)).startsWith('; kept'), 'the link opens the same project');
  check(await visitor.evaluate(() => quorelStudio.readOnly() && quorelStudio.editor.view.state.readOnly), 'it opens read-only');
  await runAndWait(visitor, 'the shared project runs the same',
    () => /text\t0\t0\t0\tfrom the studio/.test(document.getElementById('transcript').textContent));
  await visitor.click('#make-copy');
  check(await visitor.evaluate(() => !quorelStudio.readOnly() && !location.hash), 'made one\'s own, it can be edited');
  const cut = await fresh.newPage();
  await openStudio(cut, link.slice(0, link.length - 25));
  check(await cut.evaluate(() => /途中で切れている/.test(document.getElementById('notes').textContent)), 'a link cut short is reported');
  await fresh.close();

  // Published with the scripts enciphered: the site --export-web writes, zipped with
  // deflate; it plays in the player, and offline after one visit.
  const published = await page.evaluate(async () => {
    const zip = await quorelStudio.siteZip(true);
    return { bytes: Array.from(new Uint8Array(await zip.arrayBuffer())), name: quorelStudio.project().name };
  });
  const site = path.join(work, 'site');
  fs.writeFileSync(site + '.zip', Buffer.from(published.bytes));
  const unzip = spawnSync('python3', ['-c', `import zipfile, sys, json
z = zipfile.ZipFile(sys.argv[1])
z.extractall(sys.argv[2])
code = [i for i in z.infolist() if i.filename.endswith(('.js', '.wasm', '.html', '.json'))]
print(json.dumps({'size': sum(i.file_size for i in z.infolist()), 'codeSize': sum(i.file_size for i in code),
                  'codePacked': sum(i.compress_size for i in code)}))`,
    site + '.zip', site], { encoding: 'utf8' });
  check(unzip.status === 0, 'the site zip unpacks, every entry\'s CRC checked: ' + unzip.stderr);
  // The fonts are WOFF2, compressed already; the program and pages shrink to well under half.
  const zipped = JSON.parse(unzip.stdout || '{}');
  check(published.bytes.length < zipped.size && zipped.codePacked < zipped.codeSize / 2,
        'the zip is deflated: ' + published.bytes.length + ' bytes of ' + zipped.size + ', the program and pages ' +
        zipped.codePacked + ' of ' + zipped.codeSize);
  check(fs.existsSync(path.join(site, 'game/start.qrx')) && !fs.existsSync(path.join(site, 'game/start.qrs')), 'the script is published enciphered');
  check(!fs.existsSync(path.join(site, 'studio.html')) && fs.existsSync(path.join(site, 'index.html')),
        'the site holds the player at its root, without the studio');
  const read = (name) => fs.readFileSync(path.join(site, name), 'utf8');
  const manifest = JSON.parse(read('manifest.webmanifest')), offline = JSON.parse(read('offline.json'));
  check(manifest.name === published.name && manifest.icons[0].src === 'icon.png', 'the manifest names the game: ' + manifest.name);
  check(/<body data-game="game\/" data-start="start\.qrx" data-save-key="site-[0-9a-f]{16}"/.test(read('index.html')),
        'the page names the game and keeps a saves key of its own');
  check(offline.includes('game/start.qrx') && offline.includes('fonts/ipag.woff2') && !offline.some((n) => n.startsWith('fonts/full/')) &&
        /const VERSION = '[0-9a-f]{16}'/.test(read('sw.js')), 'the offline list and the service worker\'s version are written');
  check(['fonts/ipag.woff2', 'fonts/full/ipag.woff2'].every((n) => fs.readFileSync(path.join(site, n)).subarray(0, 4).toString() === 'wOF2'),
        'the fonts are the WOFF2 subset with the whole WOFF2 behind it');
  const siteServer = await serve(fs.realpathSync(site));
  const player = await browser.newPage();
  player.on('pageerror', (e) => console.log('player page error: ' + e.message));
  await player.goto('http://127.0.0.1:' + siteServer.address().port + '/');
  const plays = () => window.quorelFrames > 0 && document.getElementById('caption').textContent === 'studio site';
  if (await waitFor(player, plays, 'the published site plays')) {
    await sleep(500);
    check(await litPixels(player) > 20, 'the published game draws its text');
    await player.evaluate(() => navigator.serviceWorker.ready.then(() => { window.swReady = true; }));
    if (await waitFor(player, () => window.swReady && navigator.serviceWorker.controller !== null, 'the service worker keeps the site', 30000)) {
      await player.setOfflineMode(true);
      await player.reload();
      if (await waitFor(player, plays, 'the published game plays offline', 30000))
        check(true, 'after one visit the published game plays with the network off');
      await player.setOfflineMode(false);
    }
  }
  siteServer.close();

  // A tablet in landscape: editor and screen side by side, the player's keys on the screen.
  const tablet = await browser.newPage();
  await tablet.emulate(KnownDevices['iPad landscape']);
  await openStudio(tablet, base + 'studio.html', false);
  const layout = await tablet.evaluate(() => {
    const e = document.getElementById('editor').getBoundingClientRect(), c = document.getElementById('screen').getBoundingClientRect();
    return { sideBySide: e.right <= c.left + 1 && e.width > 200 && c.width >= 200, keys: !document.getElementById('pad').hidden };
  });
  check(layout.sideBySide && layout.keys, 'on a tablet the editor and the screen stand side by side, with keys: ' + JSON.stringify(layout));
  const key = await tablet.$('#pad [data-key="ArrowRight"]');
  const box = await key.boundingBox();
  await tablet.touchscreen.touchStart(box.x + box.width / 2, box.y + box.height / 2);
  check(await tablet.evaluate(() => quorelStudio.runner.input.held[39] === 1), 'the screen\'s arrow key acts as the key');
  await tablet.touchscreen.touchEnd();
} catch (e) {
  check(false, 'the test ran through: ' + (e.stack || e));
} finally {
  await browser.close();
  server.close();
}
finish();
