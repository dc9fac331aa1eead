// The player page: finds a game (a .zip, a dropped folder, or the folder or .zip
// the address names), puts its files where the engine finds them, keeps what the
// game writes in the browser's storage, and gives the engine its screen, keys,
// mouse, gamepads, boxes, text and sound.
import { readZip, writeZip, ZipError } from './zip.js';
import { Sound } from './sound.js';

const $ = (id) => document.getElementById(id);
const canvas = $('screen'), stage = $('stage'), consoleBox = $('console');
const SAVE_ROOT = '/save';
const FONTS = { IPAGothic: 'fonts/ipag.ttf', IPAPGothic: 'fonts/ipagp.ttf',
                IPAMincho: 'fonts/ipam.ttf', IPAPMincho: 'fonts/ipamp.ttf' };

// ---- notes, console -------------------------------------------------------

function note(text, id) {
  if (id && document.getElementById(id)) return;
  const p = document.createElement('p');
  p.textContent = text;
  if (id) p.id = id;
  $('notes').appendChild(p);
}

function errorLine(line) {
  consoleBox.textContent += line + '\n';
  $('console-toggle').textContent = 'コンソール (' + consoleBox.textContent.split('\n').length + ')';
}
$('console-toggle').onclick = () => { consoleBox.hidden = !consoleBox.hidden; };

// ---- screen ---------------------------------------------------------------

let zoom = 1;
function fit() {
  const w = canvas.width, h = canvas.height;
  const room = document.fullscreenElement ? { w: screen.width, h: screen.height }
                                          : { w: stage.clientWidth, h: stage.clientHeight };
  zoom = Math.max(1, Math.floor(Math.min(room.w / w, room.h / h)));
  const ratio = window.devicePixelRatio || 1;
  // Whole device pixels per page pixel keep the picture crisp.
  const cssZoom = Math.max(1, Math.floor(zoom * ratio)) / ratio;
  canvas.style.width = w * cssZoom + 'px';
  canvas.style.height = h * cssZoom + 'px';
}
addEventListener('resize', fit);
document.addEventListener('fullscreenchange', fit);
$('fullscreen').onclick = () => {
  if (document.fullscreenElement) document.exitFullscreen();
  else stage.requestFullscreen().catch(() => note('全画面にできませんでした。'));
};

const context2d = canvas.getContext('2d');
// Page 0's pixels (0xAARRGGBB words) onto the canvas.
function present(heap, pointer, width, height) {
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
    fit();
  }
  const words = new Uint32Array(heap.buffer, pointer, width * height);
  const image = context2d.createImageData(width, height);
  const out = new Uint32Array(image.data.buffer);
  for (let i = 0; i < words.length; ++i) {
    const p = words[i];  // bytes in memory B G R A; ImageData wants R G B A
    out[i] = (p & 0xff00ff00) | ((p >>> 16) & 0xff) | ((p & 0xff) << 16);
  }
  context2d.putImageData(image, 0, 0);
  window.quorelFrames = (window.quorelFrames || 0) + 1;
  if (!window.quorelFirstFrameAt) window.quorelFirstFrameAt = performance.now();
}

// ---- keys, mouse, gamepads --------------------------------------------------

const held = new Uint8Array(256), pressedSince = new Uint8Array(256), padHeld = new Uint8Array(256);
const SIDE_KEYS = { ShiftLeft: 160, ShiftRight: 161, ControlLeft: 162, ControlRight: 163, AltLeft: 164, AltRight: 165 };
// A browser's keyCode is the Windows virtual-key number of the key.
function keysOf(event) {
  const keys = [];
  if (event.keyCode > 0 && event.keyCode < 256) keys.push(event.keyCode);
  if (SIDE_KEYS[event.code]) keys.push(SIDE_KEYS[event.code]);
  return keys;
}
function mark(key, down) {
  held[key] = down ? 1 : 0;
  if (down) pressedSince[key] = 1;
}
let dialogOpen = false;
const BROWSER_KEYS = new Set(['F5', 'F11', 'F12']);
addEventListener('keydown', (e) => {
  if (dialogOpen) return;
  keysOf(e).forEach((k) => mark(k, true));
  if (session && !BROWSER_KEYS.has(e.key) && !e.ctrlKey && !e.metaKey) e.preventDefault();
});
addEventListener('keyup', (e) => { keysOf(e).forEach((k) => mark(k, false)); });
addEventListener('blur', () => held.fill(0));
const BUTTON_KEYS = [1, 4, 2, 5, 6];  // left, middle, right, back, forward
canvas.addEventListener('pointerdown', (e) => { if (BUTTON_KEYS[e.button]) mark(BUTTON_KEYS[e.button], true); canvas.focus(); });
addEventListener('pointerup', (e) => { if (BUTTON_KEYS[e.button]) mark(BUTTON_KEYS[e.button], false); });
canvas.addEventListener('contextmenu', (e) => e.preventDefault());
let mouseAt = null;
canvas.addEventListener('pointermove', (e) => {
  const r = canvas.getBoundingClientRect();
  mouseAt = [(e.clientX - r.left) * canvas.width / r.width, (e.clientY - r.top) * canvas.height / r.height];
});

// The desktop's gamepad keys: D-pad and left stick the arrows, A and Start Enter,
// B and Back Escape, X Space, Y the Z key.
const PAD_BUTTONS = { 0: 13, 9: 13, 1: 27, 8: 27, 2: 32, 3: 90, 12: 38, 13: 40, 14: 37, 15: 39 };
const DEAD_ZONE = 0.5;
let padsReadAt = -1;
function pollPads() {
  const now = performance.now();
  if (now - padsReadAt < 1 || !navigator.getGamepads) return;
  padsReadAt = now;
  const now_held = new Uint8Array(256);
  for (const pad of navigator.getGamepads()) {
    if (!pad || pad.mapping !== 'standard') continue;
    for (const [button, key] of Object.entries(PAD_BUTTONS))
      if (pad.buttons[button] && pad.buttons[button].pressed) now_held[key] = 1;
    const [x, y] = pad.axes;
    if (x <= -DEAD_ZONE) now_held[37] = 1;
    if (x >= DEAD_ZONE) now_held[39] = 1;
    if (y <= -DEAD_ZONE) now_held[38] = 1;
    if (y >= DEAD_ZONE) now_held[40] = 1;
  }
  for (let k = 0; k < 256; ++k) {
    if (now_held[k] && !padHeld[k]) pressedSince[k] = 1;
    padHeld[k] = now_held[k];
  }
}

function keyState(key) {
  pollPads();
  const word = ((held[key] || padHeld[key]) ? 0x8000 : 0) | (pressedSince[key] ? 1 : 0);
  pressedSince[key] = 0;
  return word;
}

// ---- boxes ------------------------------------------------------------------

function openDialog(dialog, cancelAllowed) {
  dialogOpen = true;
  held.fill(0);
  return new Promise((resolve) => {
    const onCancel = (e) => { if (!cancelAllowed) e.preventDefault(); };
    dialog.addEventListener('cancel', onCancel);
    dialog.addEventListener('close', () => {
      dialog.removeEventListener('cancel', onCancel);
      dialogOpen = false;
      canvas.focus();
      resolve(dialog.returnValue);
    }, { once: true });
    dialog.returnValue = '';
    dialog.showModal();
  });
}

const ICONS = { 16: '⛔', 32: '❓', 48: '⚠️', 64: 'ℹ️' };
function messageBox(style, title, text) {
  const box = $('message-box');
  box.querySelector('.title').textContent = title;
  box.querySelector('.text').textContent = text;
  box.querySelector('.icon').textContent = ICONS[style & 0x70] || '';
  const buttons = box.querySelector('.buttons');
  const yesNo = (style & 4) !== 0;
  buttons.innerHTML = yesNo ? '<button value="6">Yes</button><button value="7">No</button>'
                            : '<button value="1">OK</button>';
  return openDialog(box, !yesNo).then((v) => Number(v) || (yesNo ? 6 : 1));
}

function inputBox(prompt, initial) {
  const box = $('input-box');
  box.querySelector('.text').textContent = prompt;
  const field = box.querySelector('.field');
  field.value = initial;
  const shown = openDialog(box, true);
  field.focus();
  field.select();
  return shown.then((v) => (v === 'ok' ? field.value : null));
}

// The files below a folder of the engine's file system, as paths relative to it.
function filesBelow(FS, folder, prefix = '') {
  let names = [];
  try { names = FS.readdir(folder); } catch (e) { return []; }
  const found = [];
  for (const name of names.sort()) {
    if (name === '.' || name === '..') continue;
    const path = folder + name;
    const stat = FS.stat(path);
    if (FS.isDir(stat.mode)) found.push(...filesBelow(FS, path + '/', prefix + name + '/'));
    else found.push(prefix + name);
  }
  return found;
}

function patternTest(patterns) {
  const res = patterns.split(';').map((p) => p.trim()).filter(Boolean).map((p) =>
    new RegExp('^' + p.replace(/[.+^${}()|[\]\\]/g, '\\$&').replace(/\*/g, '.*').replace(/\?/g, '.') + '$', 'i'));
  return (name) => res.some((re) => re.test(name.split('/').pop()));
}

function fileDialog(save, filter, folder) {
  const box = $('file-box'), FS = session.module.FS;
  box.querySelector('.title').textContent = save ? 'ファイルを保存' : 'ファイルを開く';
  const items = filter.split('|');
  const select = box.querySelector('.filter');
  select.innerHTML = '';
  for (let i = 0; i < items.length; i += 2) {
    const option = document.createElement('option');
    option.textContent = items[i];
    option.value = items[i + 1] || '*';
    select.appendChild(option);
  }
  const base = folder.replace(/\\/g, '/').replace(/\/?$/, '/');
  const all = filesBelow(FS, base);
  const list = box.querySelector('.files'), name = box.querySelector('.name');
  name.value = '';
  const show = () => {
    const test = patternTest(select.value || '*');
    list.innerHTML = '';
    for (const f of all.filter(test)) {
      const li = document.createElement('li');
      li.textContent = f;
      li.onclick = () => { list.querySelectorAll('li').forEach((x) => x.classList.remove('chosen')); li.classList.add('chosen'); name.value = f; };
      li.ondblclick = () => { name.value = f; box.close('ok'); };
      list.appendChild(li);
    }
  };
  select.onchange = show;
  show();
  return openDialog(box, true).then((v) => {
    if (v !== 'ok' || !name.value) return '';
    const path = name.value.startsWith('/') ? name.value : base + name.value;
    if (!save && !all.includes(name.value)) return messageBox(48, 'ファイルを開く', name.value + '\nファイルが見つかりません。').then(() => '');
    return path;
  });
}

// ---- fonts: the glyph source ------------------------------------------------

const fontsLoaded = new Map();  // family -> promise
function loadFont(family) {
  if (!FONTS[family]) family = 'IPAPGothic';
  if (!fontsLoaded.has(family)) {
    const face = new FontFace(family, 'url(' + FONTS[family] + ')');
    fontsLoaded.set(family, face.load().then((f) => { document.fonts.add(f); f.ready = true; return f; }));
    fontsLoaded.get(family).catch(() => note('フォント ' + family + ' を読み込めませんでした。'));
  }
  return fontsLoaded.get(family);
}
const readyFonts = new Set();
function fontReady(family) { return readyFonts.has(FONTS[family] ? family : 'IPAPGothic'); }
function ensureFont(family) {
  return loadFont(family).then(() => { readyFonts.add(FONTS[family] ? family : 'IPAPGothic'); }, () => {
    readyFonts.add(FONTS[family] ? family : 'IPAPGothic');
  });
}

const glyphCanvas = new OffscreenCanvas(8, 8);
const glyphContext = glyphCanvas.getContext('2d', { willReadFrequently: true });
function cssFont(family, pixels, bold, italic) {
  return (italic ? 'italic ' : '') + (bold ? 'bold ' : '') + pixels + 'px "' + (FONTS[family] ? family : 'IPAPGothic') + '"';
}
function fontMetrics(family, pixels, bold, italic) {
  glyphContext.font = cssFont(family, pixels, bold, italic);
  const m = glyphContext.measureText('あ');
  const ascent = Math.ceil(m.fontBoundingBoxAscent), descent = Math.ceil(m.fontBoundingBoxDescent);
  // As on the desktop, bold and italic made from the regular face take a line a pixel taller.
  return [ascent, ascent + descent + (bold || italic ? 1 : 0)];
}
// One character's one-bit coverage: [left, top, width, height, advance, mask...].
function glyph(family, pixels, bold, italic, code) {
  const font = cssFont(family, pixels, bold, italic);
  glyphContext.font = font;
  const text = String.fromCodePoint(code);
  const m = glyphContext.measureText(text);
  const advance = Math.round(m.width);
  const pad = 2 + (pixels >> 2);
  const ascent = Math.ceil(Math.max(m.fontBoundingBoxAscent, m.actualBoundingBoxAscent));
  const descent = Math.ceil(Math.max(m.fontBoundingBoxDescent, m.actualBoundingBoxDescent));
  const left = Math.min(0, -Math.ceil(m.actualBoundingBoxLeft)) - pad;
  const width = Math.max(advance, Math.ceil(m.actualBoundingBoxRight)) - left + pad;
  const height = ascent + descent + 2 * pad;
  if (glyphCanvas.width < width || glyphCanvas.height < height) {
    glyphCanvas.width = Math.max(glyphCanvas.width, width);
    glyphCanvas.height = Math.max(glyphCanvas.height, height);
  }
  glyphContext.clearRect(0, 0, glyphCanvas.width, glyphCanvas.height);
  glyphContext.font = font;
  glyphContext.fillStyle = '#000';
  glyphContext.textBaseline = 'alphabetic';
  glyphContext.fillText(text, -left, pad + ascent);
  const data = glyphContext.getImageData(0, 0, width, height).data;
  let x0 = width, y0 = height, x1 = -1, y1 = -1;
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < width; ++x)
      if (data[(y * width + x) * 4 + 3] >= 128) { x0 = Math.min(x0, x); x1 = Math.max(x1, x); y0 = Math.min(y0, y); y1 = Math.max(y1, y); }
  if (x1 < 0) return [0, 0, 0, 0, advance];
  const w = x1 - x0 + 1, h = y1 - y0 + 1;
  const out = [x0 + left, y0 - pad - ascent, w, h, advance];
  for (let y = y0; y <= y1; ++y)
    for (let x = x0; x <= x1; ++x) out.push(data[(y * width + x) * 4 + 3] >= 128 ? 1 : 0);
  return out;
}

// ---- storage ----------------------------------------------------------------

let storageKept = true;
function storageLost(why) {
  storageKept = false;
  note('このブラウザでは保存できません (' + why + ')。ゲームは動きますが、書き込んだファイルは残りません。', 'storage-note');
}
function syncStorage(module, populate) {
  if (!storageKept) return Promise.resolve();
  return new Promise((resolve) => {
    module.FS.syncfs(populate, (error) => {
      if (error) storageLost(error.message || String(error.errno || error));
      resolve();
    });
  });
}

// ---- the game ----------------------------------------------------------------

let session = null;  // the game running now: {module, folder, slug, sound}
const NEVER = new Promise(() => {});

function slugOf(name) {
  let h = 0;
  for (const c of name) h = (h * 31 + c.codePointAt(0)) >>> 0;
  return (name.replace(/\.zip$/i, '').replace(/[^A-Za-z0-9]/g, '_').slice(0, 40) || 'game') + '_' + h.toString(16);
}

function startScriptOf(files) {
  const scripts = files.filter((f) => /\.(qrx|qrs|txt)$/i.test(f.name));
  if (!scripts.some((f) => /\.(qrx|qrs)$/i.test(f.name)))
    throw new ZipError('スクリプト (start.qrx など) がありません。');
  // A game packed with its folder around it starts inside that folder.
  const start = files.filter((f) => /(^|\/)start\.qrx$/i.test(f.name))
                     .sort((a, b) => a.name.split('/').length - b.name.split('/').length)[0];
  const top = start ? start.name.slice(0, start.name.length - 'start.qrx'.length) : '';
  return top;
}

// Plays a game whose files `filesOf(decodeName)` gives; `decodeName` turns code
// page 932 bytes into a name as quorel --unpack does, by the engine's own table.
async function play(name, filesOf) {
  if (session) session.ended = true;  // the old engine waits for a turn that never comes
  $('notes').innerHTML = '';
  consoleBox.textContent = '';
  const slug = slugOf(name);
  const me = { ended: false, slug, name };
  const sound = new Sound(() => note('音はクリックかキーを押したときに始まります。', 'sound-note'),
                          () => document.getElementById('sound-note')?.remove());
  const ui = {
    setCaption: (t) => { $('caption').textContent = t; document.title = t; },
    errorLine,
    messageBox: (...a) => (me.ended ? NEVER : messageBox(...a)),
    inputBox: (...a) => (me.ended ? NEVER : inputBox(...a)),
    fileDialog: (...a) => (me.ended ? NEVER : fileDialog(...a)),
    turn: (ms) => (me.ended ? NEVER : new Promise((r) => setTimeout(r, ms))),
    keyState: (k) => (dialogOpen ? 0 : keyState(k)),
    takeMouse: () => { const m = mouseAt; mouseAt = null; return m; },
    present: (pointer, w, h) => present(me.module.HEAPU8, pointer, w, h),
    fontReady, loadFont: ensureFont,
    fontMetrics, glyph,
    sound,
    gameEnded: (status) => {
      window.quorelEnded = { status, at: performance.now() };
      if (status >= 0) note('ゲームは終了しました。');
      syncStorage(me.module, false);
    },
  };
  let module;
  try {
    module = await createQuorel({
      quorelUi: ui,
      print: (line) => console.log(line),
      printErr: (line) => { console.error(line); errorLine(line); },
    });
  } catch (e) {
    return failed('エンジンを読み込めませんでした: ' + e);
  }
  me.module = module;
  let files, top;
  try {
    files = await filesOf((bytes) => nameFromCp932(module, bytes));
    top = startScriptOf(files);
  } catch (e) {
    return failed(name + ': ' + (e instanceof ZipError ? e.message : '読み込めません (' + e + ')'));
  }
  const FS = module.FS;
  const folder = '/games/' + slug + '/';
  try {
    for (const f of files) {
      if (!f.name.startsWith(top)) continue;
      const path = folder + f.name.slice(top.length);
      FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
      FS.writeFile(path, f.bytes);
    }
  } catch (e) {
    return failed('ゲームが大きすぎて、このブラウザに読み込めません。');
  }
  FS.mkdir(SAVE_ROOT);
  try {
    FS.mount(module.IDBFS || FS.filesystems.IDBFS, {}, SAVE_ROOT);
  } catch (e) {
    storageLost(String(e));
  }
  if (!window.indexedDB) storageLost('IndexedDB なし');
  await syncStorage(module, true);
  session = me;
  me.folder = folder;
  $('drop-hint').hidden = true;
  canvas.hidden = false;
  $('download').disabled = false;
  fit();
  canvas.focus();
  await ensureFont('IPAPGothic');
  me.syncTimer = setInterval(() => { if (!me.ended) syncStorage(module, false); }, 2000);
  // Each game keeps what it writes in a folder of its own.
  const saves = SAVE_ROOT + '/' + slug;
  try { FS.mkdir(saves); } catch (e) { /* kept from an earlier visit */ }
  module.callMain([folder, saves]);
}

function failed(message) {
  note(message);
  errorLine(message);
  return null;
}

// The files the running game has written, as kept in the browser.
function savedFiles() {
  if (!session) return [];
  const FS = session.module.FS, saves = SAVE_ROOT + '/' + session.slug + '/';
  return filesBelow(FS, saves).map((name) => ({ name, bytes: FS.readFile(saves + name) }));
}

$('download').onclick = () => {
  const files = savedFiles();
  if (!files.length) { note('このゲームが書き込んだファイルはまだありません。'); return; }
  const a = document.createElement('a');
  a.href = URL.createObjectURL(writeZip(files));
  a.download = session.slug + '-saved.zip';
  a.click();
};

addEventListener('pagehide', () => { if (session) syncStorage(session.module, false); });
document.addEventListener('visibilitychange', () => {
  if (session && document.visibilityState === 'hidden') syncStorage(session.module, false);
});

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
  return play(name, (decode) => readZip(buffer, decode));
}

$('open-zip').onchange = async (e) => {
  const file = e.target.files[0];
  if (file) playZip(file.name, await file.arrayBuffer());
};
$('open-folder').onchange = async (e) => {
  const list = [...e.target.files];
  if (!list.length) return;
  const root = list[0].webkitRelativePath.split('/')[0];
  const files = await Promise.all(list.map(async (f) => ({ name: f.webkitRelativePath.slice(root.length + 1), bytes: new Uint8Array(await f.arrayBuffer()) })));
  play(root, async () => files);
};

async function entriesOfDrop(entry, prefix, out) {
  if (entry.isFile) {
    const file = await new Promise((res, rej) => entry.file(res, rej));
    out.push({ name: prefix + entry.name, bytes: new Uint8Array(await file.arrayBuffer()) });
  } else if (entry.isDirectory) {
    const reader = entry.createReader();
    for (;;) {
      const batch = await new Promise((res, rej) => reader.readEntries(res, rej));
      if (!batch.length) break;
      for (const child of batch) await entriesOfDrop(child, prefix + entry.name + '/', out);
    }
  }
}
stage.addEventListener('dragover', (e) => { e.preventDefault(); stage.classList.add('dropping'); });
stage.addEventListener('dragleave', () => stage.classList.remove('dropping'));
stage.addEventListener('drop', async (e) => {
  e.preventDefault();
  stage.classList.remove('dropping');
  const items = [...e.dataTransfer.items].map((i) => i.webkitGetAsEntry && i.webkitGetAsEntry()).filter(Boolean);
  if (items.length === 1 && items[0].isFile && /\.zip$/i.test(items[0].name)) {
    const file = e.dataTransfer.files[0];
    return playZip(file.name, await file.arrayBuffer());
  }
  const files = [];
  for (const entry of items) await entriesOfDrop(entry, '', files);
  const name = items.length === 1 ? items[0].name : 'game';
  play(name, async () => (items.length === 1 && items[0].isDirectory
    ? files.map((f) => ({ name: f.name.slice(items[0].name.length + 1), bytes: f.bytes })) : files));
});

// A game the address names: ?game=URL of a .zip, or of a folder with files.json
// (the list quorel --export-web writes). An exported site names its own.
async function playAddressed() {
  const named = new URLSearchParams(location.search).get('game') || document.body.dataset.game;
  if (!named) return;
  try {
    if (/\.zip$/i.test(named)) {
      const response = await fetch(named);
      if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
      return playZip(named.split('/').pop(), await response.arrayBuffer());
    }
    const base = named.endsWith('/') ? named : named + '/';
    const response = await fetch(base + 'files.json');
    if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
    const names = await response.json();
    const files = await Promise.all(names.map(async (n) => {
      const r = await fetch(base + n.split('/').map(encodeURIComponent).join('/'));
      if (!r.ok) throw new Error(n + ': ' + r.status);
      return { name: n, bytes: new Uint8Array(await r.arrayBuffer()) };
    }));
    return play(new URL(base, location.href).pathname, async () => files);
  } catch (e) {
    return failed(named + ' を読み込めませんでした: ' + e.message);
  }
}

window.quorelPlayer = {
  sync: () => (session ? syncStorage(session.module, false) : Promise.resolve()),
  savedFiles,
};
playAddressed();
