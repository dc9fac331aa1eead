// The player page: finds a game (a .zip, a dropped folder, or the folder or .zip
// the address names), puts its files where the engine finds them, keeps what the
// game writes in the browser's storage, and gives the engine its screen, keys,
// mouse, gamepads, boxes, text and sound. One game runs at a time: opening another
// ends it, once the other has opened.
import { readZip, writeZip, ZipError } from './zip.js';
import { Sound, fetchSoundfont } from './sound.js';
import { Screen } from './screen.js';
import { Input } from './input.js';
import { Boxes, filesBelow } from './boxes.js';
import { Glyphs } from './glyphs.js';
import { dropped } from './drop.js';
import { TouchKeys } from './touch_keys.js';
import { CommitWatch, SaveStore, earlierSaves, gameKey } from './storage.js';
import { GameError, folderAt, namesZip, startOf, zipAt } from './sources.js';

const $ = (id) => document.getElementById(id);
const canvas = $('screen'), stage = $('stage'), consoleBox = $('console');
const GAME_FOLDER = '/game/', SAVE_ROOT = '/save/';
const site = document.body.dataset;  // what an exported site says of its game

// ---- notes, console, progress -------------------------------------------------

function note(text, id) {
  if (id && document.getElementById(id)) return;
  const p = document.createElement('p');
  p.textContent = text;
  if (id) p.id = id;
  $('notes').appendChild(p);
}

let consoleLines = 0;
function errorLine(line) {
  consoleBox.textContent += line + '\n';
  $('console-toggle').textContent = 'コンソール (' + ++consoleLines + ')';
}
function clearConsole() {
  consoleBox.textContent = '';
  consoleLines = 0;
  $('console-toggle').textContent = 'コンソール';
}
$('console-toggle').onclick = () => { consoleBox.hidden = !consoleBox.hidden; };

// `what` null hides it; `fraction` undefined shows work of unknown length.
function progress(what, fraction) {
  const box = $('progress'), bar = box.querySelector('progress');
  box.hidden = what === null;
  if (what === null) return;
  box.querySelector('.what').textContent = what;
  if (fraction === undefined) bar.removeAttribute('value');
  else bar.value = fraction;
}

// ---- the menu (a header on a computer, a small button on a phone) ---------------

function closeMenu() {
  $('bar').classList.remove('open');
  $('menu-button').setAttribute('aria-expanded', 'false');
}
$('menu-button').onclick = () => {
  $('menu-button').setAttribute('aria-expanded', String($('bar').classList.toggle('open')));
};
$('menu').addEventListener('click', (e) => { if (e.target.closest('button, a')) closeMenu(); });

// ---- screen, keys, boxes, text ------------------------------------------------

// The keys take part of the room; the window is the screen a zoom should fill.
const view = new Screen(canvas, $('screen-box'), () => innerWidth * innerHeight);
const input = new Input(canvas, window, () => session !== null);
const boxes = new Boxes(input, canvas);
const glyphs = new Glyphs('', (family) => note('フォント ' + family + ' を読み込めませんでした。'));
const touchKeys = new TouchKeys($('pad'), $('buttons'), input);
touchKeys.setGameKeys((site.keys || new URLSearchParams(location.search).get('keys') || '').split(','));

function showKeys(on) {
  $('pad').hidden = $('buttons').hidden = !on;
  $('keys-toggle').setAttribute('aria-pressed', String(on));
}
showKeys(matchMedia('(pointer: coarse)').matches || navigator.maxTouchPoints > 0);
$('keys-toggle').onclick = () => showKeys($('pad').hidden);

new ResizeObserver(() => view.fit()).observe($('screen-box'));
document.addEventListener('fullscreenchange', () => view.fit());
$('fullscreen').onclick = () => {
  if (document.fullscreenElement) document.exitFullscreen();
  else stage.requestFullscreen().catch(() => note('全画面にできませんでした。'));
};

// ---- storage ----------------------------------------------------------------

function storageLost(why) {
  note('このブラウザでは保存できません (' + why + ')。ゲームは動きますが、書き込んだファイルは残りません。', 'storage-note');
  return null;
}
const storeOpened = SaveStore.open().catch((e) => storageLost(e.message || String(e)));

// ---- the game ----------------------------------------------------------------

let session = null;  // the game running now
const engines = [];  // every engine made, weakly: an ended game's is let go
// A turn that never comes, for an engine whose game has ended: nothing keeps it.
const never = () => new Promise(() => {});

// Plays a game whose files `filesOf(decodeName)` gives; `decodeName` turns code
// page 932 bytes into a name as quorel --unpack does, by the engine's own table.
// `siteKey`: the key of the site's own game for its saves.
async function play(name, filesOf, siteKey) {
  progress('エンジンを読み込んでいます…');
  const me = { ended: false, timers: new Set(), writing: Promise.resolve(), source: { name, filesOf, siteKey } };
  const live = () => !me.ended;
  me.sound = new Sound(() => note('音はクリックかキーを押したときに始まります。', 'sound-note'),
                       () => document.getElementById('sound-note')?.remove());
  // Every file committed so far reaches the storage before the engine goes on.
  const settled = (next) => commit(me).then(() => (me.ended ? never() : next()));
  const ui = {
    setCaption: (t) => { if (live()) { $('caption').textContent = t; document.title = t; } },
    errorLine: (line) => { if (live()) errorLine(line); },
    messageBox: (...a) => settled(() => boxes.messageBox(...a)),
    inputBox: (...a) => settled(() => boxes.inputBox(...a)),
    fileDialog: (...a) => settled(() => boxes.fileDialog(me.module.FS, ...a)),
    turn: (ms) => settled(() => new Promise((resolve) => {
      const timer = setTimeout(() => { me.timers.delete(timer); if (live()) resolve(); }, ms);
      me.timers.add(timer);
    })),
    keyState: (k) => input.keyState(k),
    takeMouse: () => input.takeMouse(),
    present: (pointer, w, h) => {
      if (!live()) return;
      view.present(me.module.HEAPU8, pointer, w, h);
      if (view.frames === 1) firstFrame();
    },
    fontReady: (f, c) => glyphs.fontReady(f, c), loadFont: (f, c) => glyphs.loadFont(f, c),
    fontMetrics: (...a) => glyphs.fontMetrics(...a), glyph: (...a) => glyphs.glyph(...a),
    sound: me.sound,
    fileCommitted: (path) => {
      me.watch?.note(path.startsWith('/') ? path : GAME_FOLDER + path);
      return commit(me);
    },
    gameEnded: (status) => {
      if (!live()) return;
      window.quorelEnded = { status, at: performance.now() };
      if (status >= 0) note('ゲームは終了しました。');
      commit(me);
    },
  };
  let module, files, start;
  try {
    module = await createQuorel({
      quorelUi: ui,
      print: (line) => console.log(line),
      printErr: (line) => { console.error(line); ui.errorLine(line); },
    });
    me.module = module;
    engines.push(new WeakRef(module));
    progress('ゲームを読み込んでいます…');
    files = await filesOf((bytes) => nameFromCp932(module, bytes));
    start = startOf(files, site.start);
  } catch (e) {
    // The game running before goes on.
    progress(null);
    me.sound.close();
    const why = e instanceof ZipError || e instanceof GameError ? e.message : '読み込めません (' + (e.message || e) + ')';
    return failed(name + ': ' + why);
  }
  endSession(session);
  session = me;
  $('notes').innerHTML = '';
  clearConsole();
  const FS = module.FS;
  const gameFiles = files.filter((f) => f.name.startsWith(start.top))
                         .map((f) => ({ name: f.name.slice(start.top.length), bytes: f.bytes }));
  files = null;
  try {
    for (const f of gameFiles) {
      const path = GAME_FOLDER + f.name;
      FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
      if (!f.name.endsWith('/')) FS.writeFile(path, f.bytes);
    }
  } catch (e) {
    progress(null);
    return failed('ゲームが大きすぎて、このブラウザに読み込めません。');
  }
  // Each game keeps what it writes in a folder of its own, filled from the storage.
  me.key = siteKey || gameKey(gameFiles, start.script);
  const saves = SAVE_ROOT + me.key;
  FS.mkdirTree(saves);
  me.store = await storeOpened;
  try {
    let kept = me.store ? await me.store.files(me.key) : [];
    if (me.store && !kept.length) {
      // Saves from an earlier version of the page move to the game's key.
      kept = await earlierSaves(name);
      if (kept.length) await me.store.write(me.key, kept);
    }
    for (const f of kept) {
      FS.mkdirTree((saves + '/' + f.name).replace(/\/[^/]*$/, ''));
      FS.writeFile(saves + '/' + f.name, f.bytes);
    }
  } catch (e) {
    me.store = storageLost(e.message || String(e));
  }
  me.watch = new CommitWatch(FS, saves);
  if (me.ended) return null;
  $('drop-hint').hidden = true;
  canvas.hidden = false;
  $('saves-button').disabled = false;
  view.fit();
  canvas.focus();
  await glyphs.loadFont('IPAPGothic');
  if (me.ended) return null;
  fetchSoundfont().catch(() => {});
  FS.chdir(GAME_FOLDER);
  module.callMain([GAME_FOLDER, saves, start.script]);
  return me;
}

// Stores what the game committed since; the promise of all its writes so far.
function commit(me) {
  const changes = me.watch ? me.watch.take() : [];
  if (changes.length && me.store) {
    me.writing = me.writing.then(() => me.store.write(me.key, changes))
      .catch((e) => { me.store = storageLost(e.message || String(e)); });
  }
  return me.writing;
}

// Ends a game for good: its engine never gets another turn, its timers and sound stop.
function endSession(me) {
  if (!me) return;
  me.ended = true;
  me.timers.forEach(clearTimeout);
  me.sound.close();
  me.watch = null;
}

function firstFrame() {
  progress(null);
  window.quorelFirstFrameAt = view.firstFrameAt;
  // An exported site keeps itself for the next visit and for playing offline.
  if (site.saveKey && 'serviceWorker' in navigator)
    navigator.serviceWorker.register('sw.js').catch((e) => console.log('service worker: ' + e));
}
Object.defineProperty(window, 'quorelFrames', { get: () => view.frames, configurable: true });

function failed(message) {
  note(message);
  errorLine(message);
  return null;
}

// ---- saves: download, import ------------------------------------------------------

// The files the running game's saves hold, as kept in the browser's storage (the
// files every tab of the game wrote), else as this tab has them.
async function savedFiles() {
  const me = session;
  if (!me) return [];
  await commit(me);
  if (me.store) return me.store.files(me.key);
  const FS = me.module.FS, saves = SAVE_ROOT + me.key + '/';
  return filesBelow(FS, saves).map((name) => ({ name, bytes: FS.readFile(saves + name) }));
}

$('saves-button').onclick = () => { $('saves-box').showModal(); };
$('download').onclick = async () => {
  const files = await savedFiles();
  if (!files.length) { note('このゲームが書き込んだファイルはまだありません。'); return; }
  const a = document.createElement('a');
  a.href = URL.createObjectURL(writeZip(files));
  a.download = gameName().replace(/[\\/:*?"<>|]/g, '_') + '-saves.zip';
  a.click();
};

// The game's name for files: the exported site's title, else the name it came by.
const pageTitle = document.title;
function gameName() {
  if (site.game && pageTitle) return pageTitle;
  return session.source.name.split('/').filter(Boolean).pop()?.replace(/\.zip$/i, '') || 'quorel';
}
$('import-saves').onclick = () => $('import-file').click();
$('import-file').onchange = async (e) => {
  const file = e.target.files[0], me = session;
  e.target.value = '';
  if (!file || !me) return;
  $('saves-box').close();
  try {
    const files = await readZip(await file.arrayBuffer(), (bytes) => nameFromCp932(me.module, bytes));
    importSaves(me, files);
  } catch (error) {
    return failed(file.name + ': ' + (error.message || error));
  }
  await commit(me);
  // The game starts again from its beginning, with the saves brought back.
  const { name, filesOf, siteKey } = me.source;
  if (await play(name, filesOf, siteKey)) note(file.name + ' の保存データを読み込みました。');
};

function importSaves(me, files) {
  const FS = me.module.FS, saves = SAVE_ROOT + me.key + '/';
  for (const f of files) {
    if (f.name.split('/').some((part) => part === '..' || part === '')) continue;
    FS.mkdirTree((saves + f.name).replace(/\/[^/]*$/, ''));
    FS.writeFile(saves + f.name, f.bytes);
  }
}

// ---- where games come from ----------------------------------------------------

function nameFromCp932(module, bytes) {
  const p = module._malloc(bytes.length + 1);
  module.HEAPU8.set(bytes, p);
  const q = module._quorel_name_from_cp932(p, bytes.length);
  const text = module.UTF8ToString(q);
  module._free(p);
  module._free(q);
  return text;
}

function playZip(name, buffer) {
  return play(name, (decode) => readZip(buffer, decode, true));
}

$('open-zip-button').onclick = () => $('open-zip').click();
$('open-folder-button').onclick = () => $('open-folder').click();
$('open-zip').onchange = async (e) => {
  const file = e.target.files[0];
  e.target.value = '';
  if (file) playZip(file.name, await file.arrayBuffer());
};
$('open-folder').onchange = async (e) => {
  const list = [...e.target.files];
  e.target.value = '';
  if (!list.length) return;
  const root = list[0].webkitRelativePath.split('/')[0];
  const files = await Promise.all(list.map(async (f) => ({ name: f.webkitRelativePath.slice(root.length + 1), bytes: new Uint8Array(await f.arrayBuffer()) })));
  play(root, async () => files);
};

stage.addEventListener('dragover', (e) => { e.preventDefault(); stage.classList.add('dropping'); });
stage.addEventListener('dragleave', () => stage.classList.remove('dropping'));
stage.addEventListener('drop', async (e) => {
  e.preventDefault();
  stage.classList.remove('dropping');
  const { zip, entries, folder } = await dropped(e.dataTransfer);
  if (zip) return playZip(zip.name, await zip.arrayBuffer());
  play(folder || 'game', async () => (folder
    ? entries.map((f) => ({ name: f.name.slice(folder.length + 1), bytes: f.bytes })) : entries));
});

// A game the address names: ?game=URL of a .zip, or of a folder with files.json
// (the list quorel --export-web writes). An exported site names its own.
function playAddressed() {
  const asked = new URLSearchParams(location.search).get('game');
  const named = asked || site.game;
  if (!named) {
    progress(null);
    return null;
  }
  const siteKey = asked ? null : site.saveKey;
  // The game's files and the common font come while the engine loads.
  glyphs.loadFont('IPAPGothic');
  const shown = (f) => progress('ゲームを読み込んでいます…', f);
  if (namesZip(named)) {
    const bytes = zipAt(named, shown);
    bytes.catch(() => {});
    return play(new URL(named, location.href).pathname.split('/').pop(), async (decode) =>
      readZip(await bytes, decode, true), siteKey);
  }
  const base = named.endsWith('/') ? named : named + '/';
  const files = folderAt(base, shown);
  files.catch(() => {});
  return play(new URL(base, location.href).pathname, () => files, siteKey);
}

window.quorelPlayer = {
  sync: () => (session ? commit(session) : Promise.resolve()),
  savedFiles,
  playZip,
  enginesAlive: () => engines.filter((e) => e.deref()).length,
};
playAddressed();
