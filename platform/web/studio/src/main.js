// The studio page: projects kept in the browser, the editor, runs in the page, share
// links, publishing and the manual, wired together.
import { readZip, writeZip } from '../../player/zip.js';
import { ScriptEditor } from './editor.js';
import { Language } from './language.js';
import { Runner } from './runner.js';
import { Manual } from './manual.js';
import { siteZip } from './publish.js';
import { isScript, projectFiles, fileBytes, fileSize, scriptText } from './files.js';
import { shareLink, isShareLink, openShareLink, tooLarge, SMALL_FILE, LINK_WARNING, ShareLinkError } from './share.js';
import * as store from './projects.js';
import { dropped } from '../../player/drop.js';

const $ = (id) => document.getElementById(id);
const SAVE_DELAY_MS = 300;
const FIRST_SCRIPT = '; はじめてのゲーム\n/title "はじめてのゲーム"\n/msg "こんにちは！"\n/msg "Ctrl+Enter で実行します。"\n';

let project = null;      // the project shown: {id, name, start, files, rev, ...}
let readOnly = false;    // opened from a share link, not yet the visitor's own
let saveTimer = 0;
let unsaved = false;     // changes not yet in storage

// ---- notes --------------------------------------------------------------------

function note(text, { id, actions = [] } = {}) {
  if (id) $(id)?.remove();
  const p = document.createElement('p');
  p.textContent = text;
  if (id) p.id = id;
  for (const [label, act] of actions) {
    const b = document.createElement('button');
    b.textContent = label;
    b.onclick = () => { p.remove(); act(); };
    p.append(' ', b);
  }
  const close = document.createElement('button');
  close.textContent = '×';
  close.className = 'close';
  close.onclick = () => p.remove();
  p.append(close);
  $('notes').appendChild(p);
  return p;
}

// ---- the editor and the language server ---------------------------------------

const language = new Language('studio/worker.js');
const editor = new ScriptEditor($('editor'), {
  keys: [
    { key: 'Mod-Enter', run: () => { run(); return true; } },
    { key: 'F1', run: () => { openManualAt(editor.commandWord()); return true; } },
  ],
  language: (name) => language.plugin(name),
  onChange: (name, text) => {
    if (!project || readOnly) return;
    project.files[name] = { text };
    saveSoon();
  },
});

// ---- projects ------------------------------------------------------------------

function saveSoon() {
  unsaved = true;
  clearTimeout(saveTimer);
  saveTimer = setTimeout(save, SAVE_DELAY_MS);
}

async function save(force = false) {
  clearTimeout(saveTimer);
  saveTimer = 0;
  // A save without changes would move the revision on, and another tab's next save
  // would be refused for nothing.
  if (!project || readOnly || (!unsaved && !force)) return;
  try {
    unsaved = false;
    await store.saveProject(project, force);
    $('saved').textContent = '保存しました ' + new Date(project.updated).toLocaleTimeString();
    localStorage.setItem('quorel-studio-last', project.id);
  } catch (e) {
    unsaved = true;
    if (e instanceof store.ChangedElsewhere) {
      note('このプロジェクトは別のタブで変更されました。ここでの変更はまだ保存されていません。', {
        id: 'conflict-note',
        actions: [['別のタブの内容を読み込む', () => openProject(project.id)], ['ここの内容で上書きする', () => save(true)]],
      });
    } else {
      const why = e instanceof store.StorageRefused && e.message === 'quota'
        ? 'ブラウザの保存領域がいっぱいで、保存できませんでした。' : 'ブラウザに保存できませんでした (' + e.message + ')。';
      note(why + ' 作品を失わないよう .zip をダウンロードしてください。', { id: 'storage-note', actions: [['.zip をダウンロード', download]] });
    }
  }
}

async function refreshList() {
  const list = $('projects');
  list.innerHTML = '';
  let all = [];
  try { all = await store.listProjects(); } catch (e) { /* storage refused: said on save */ }
  for (const p of all) {
    const o = document.createElement('option');
    o.value = p.id;
    o.textContent = p.name;
    list.appendChild(o);
  }
  if (project && !readOnly) list.value = project.id;
  else list.value = '';
}

// Shows `p` in the page; `shared` opens it read-only.
function show(p, shared = false) {
  runner.stop();
  project = p;
  readOnly = shared;
  unsaved = false;
  editor.forget();
  $('project-name').value = p.name;
  $('project-name').readOnly = shared;
  $('shared-banner').hidden = !shared;
  language.project(p);
  shownFile = null;
  listFiles();
  openFile(p.files[p.start] && isScript(p.start) ? p.start : Object.keys(p.files).find(isScript));
  refreshList();
}

async function openProject(id) {
  await save();
  const p = await store.loadProject(id);
  if (p) show(p);
}

async function createProject(name, files, start) {
  await save();
  const p = store.newProject(name, files, start);
  show(p);
  unsaved = true;
  await save();
  refreshList();
}

// ---- files -----------------------------------------------------------------------

let shownFile = null;

function openFile(name) {
  if (!name || !project.files[name]) return;
  const f = project.files[name];
  if (!isScript(name)) {
    note(name + ' (' + fileSize(f) + ' バイト) はスクリプトではないので、ここでは編集できません。', { id: 'file-note' });
    return;
  }
  // The file left behind is read from the worker's files again, as it now stands.
  if (shownFile && project.files[shownFile] && shownFile !== name) language.file(shownFile, project.files[shownFile].text);
  shownFile = name;
  editor.show(name, f.text, readOnly);
  editor.view.focus();
  listFiles();
}

function listFiles() {
  const ul = $('file-list');
  ul.innerHTML = '';
  for (const name of Object.keys(project.files).sort()) {
    const li = document.createElement('li');
    li.dataset.name = name;
    if (name === shownFile) li.classList.add('shown');
    const label = document.createElement('span');
    label.className = 'name';
    label.textContent = (name === project.start ? '★ ' : '') + name;
    label.title = name === project.start ? '最初に実行するスクリプト' : '';
    label.onclick = () => openFile(name);
    li.appendChild(label);
    if (!readOnly) {
      const tools = [['★', '最初に実行するスクリプトにする', () => { project.start = name; language.project(project); listFiles(); saveSoon(); }],
                     ['✎', '名前を変える', () => renameFile(name)], ['✕', '削除', () => deleteFile(name)]];
      for (const [text, title, act] of tools) {
        if (text === '★' && (name === project.start || !/\.(qrs|qrx|txt)$/i.test(name))) continue;
        const b = document.createElement('button');
        b.textContent = text;
        b.title = title;
        b.onclick = act;
        li.appendChild(b);
      }
    }
    ul.appendChild(li);
  }
}

const validName = (name) => name && !/^\/|\.\.|\\|^\s|\s$/.test(name);

function newFile() {
  const name = prompt('新しいファイルの名前 (例: sub.qrs)', 'sub.qrs');
  if (!validName(name)) return;
  if (project.files[name]) { note(name + ' はもうあります。'); return; }
  project.files[name] = { text: '' };
  language.project(project);
  openFile(name);
  saveSoon();
}

function renameFile(name) {
  const to = prompt('新しい名前', name);
  if (!validName(to) || to === name) return;
  if (project.files[to]) { note(to + ' はもうあります。'); return; }
  const f = name === shownFile ? { text: editor.text() } : project.files[name];
  delete project.files[name];
  project.files[to] = f;
  if (project.start === name) project.start = to;
  editor.forget(name);
  language.project(project);
  if (name === shownFile) { shownFile = null; openFile(to); } else listFiles();
  saveSoon();
}

function deleteFile(name) {
  if (Object.keys(project.files).length === 1) { note('最後のファイルは削除できません。'); return; }
  if (!confirm(name + ' を削除しますか？')) return;
  delete project.files[name];
  editor.forget(name);
  if (project.start === name) project.start = Object.keys(project.files).find((n) => /\.(qrs|qrx|txt)$/i.test(n)) || '';
  language.project(project);
  if (name === shownFile) { shownFile = null; openFile(project.start || Object.keys(project.files).find(isScript)); }
  listFiles();
  saveSoon();
}

// Files dropped on the file list join the project; a zip or folder opened becomes one.
function addFiles(entries) {
  for (const e of entries) project.files[e.name] = isScript(e.name) ? { text: scriptText(e.bytes) } : { bytes: e.bytes };
  language.project(project);
  listFiles();
  saveSoon();
}

async function openEntries(name, entries) {
  let found;
  try { found = projectFiles(entries); } catch (e) { note(name + ': ' + e.message); return; }
  await createProject(name.replace(/\.zip$/i, ''), found.files, found.start);
}

async function openZip(name, buffer) {
  let entries;
  try {
    entries = await readZip(buffer, (bytes) => new TextDecoder('shift_jis').decode(bytes));
  } catch (e) {
    note(name + ' は読めませんでした (' + e.message + ')。今のプロジェクトはそのままです。');
    return;
  }
  await openEntries(name, entries);
}

function download() {
  const files = Object.entries(project.files).map(([name, f]) => ({ name, bytes: fileBytes(f) }));
  saveBlob(writeZip(files), project.name + '.zip');
}

function saveBlob(blob, name) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = name;
  a.click();
  setTimeout(() => URL.revokeObjectURL(a.href), 10000);
}

// ---- running -------------------------------------------------------------------------

const transcript = $('transcript'), tracePanel = $('trace-panel');
const runner = new Runner({
  canvas: $('screen'), screenBox: $('screen-box'), pad: $('pad'), buttons: $('buttons'),
  note: (t) => note(t, { id: 'run-note' }),
  setCaption: (t) => { $('caption').textContent = t; },
  onTranscript: (line) => panelLine(transcript, line),
  onTrace: (line) => panelLine(tracePanel, line),
  onError: (line) => {
    const el = panelLine(transcript, line, 'error');
    if (/: error: /.test(line)) el.click();
  },
  onEnded: (status) => {
    panelLine(transcript, status > 0 ? '(終了しました: 状態 ' + status + ')' : '(スクリプトの最後まで実行しました)', 'end');
    running(false);
  },
});

// A line of a panel; one naming a script line ("FILE:LINE: ...") goes there when clicked.
function panelLine(panel, text, kind) {
  const div = document.createElement('div');
  div.textContent = text;
  if (kind) div.className = kind;
  const m = /(?:^|\s)(?:\/game\/)?([^\s:][^:]*):(\d+): /.exec(text);
  if (m && project.files[m[1]]) {
    div.classList.add('link');
    div.onclick = () => { openFile(m[1]); editor.goToLine(Number(m[2])); };
  }
  panel.appendChild(div);
  if (panel.childElementCount > 5000) panel.firstElementChild.remove();
  panel.scrollTop = panel.scrollHeight;
  return div;
}

function running(on) {
  $('run').disabled = false;
  $('stop').disabled = !on;
  document.body.classList.toggle('running', on);
}

async function run() {
  if (!project.files[project.start]) { note('最初に実行するスクリプト (★) がありません。'); return; }
  transcript.textContent = '';
  tracePanel.textContent = '';
  window.quorelRunAt = performance.now();
  running(true);
  showTab($('trace').checked ? 'trace-panel' : 'transcript');
  try {
    await runner.run(project, { trace: $('trace').checked });
  } catch (e) {
    panelLine(transcript, 'エンジンを起動できませんでした: ' + e, 'error');
    running(false);
  }
}

function stop() {
  runner.stop();
  panelLine(transcript, '(停止しました)', 'end');
  running(false);
}

// ---- share, publish, manual ----------------------------------------------------------------

async function share() {
  const box = $('share-box');
  const large = tooLarge(project);
  const link = large.length ? '' : await shareLink(project, location.href.split('#')[0]);
  box.querySelector('.link').value = link;
  box.querySelector('.length').textContent = large.length
    ? large.join(', ') + ' は ' + SMALL_FILE + ' バイトを超えるため、リンクに入りません。.zip か公開用サイトで共有してください。'
    : 'リンクの長さ: ' + link.length + ' 文字' + (link.length > LINK_WARNING
      ? ' — ' + LINK_WARNING + ' 文字を超えると、チャットなどでリンクが途中で切れることがあります。.zip で送るほうが確実です。' : '');
  box.querySelector('.length').classList.toggle('warn', large.length > 0 || link.length > LINK_WARNING);
  box.showModal();
}

async function publish() {
  $('publish').disabled = true;
  try {
    const encipher = $('encipher').checked ? (scripts) => language.encipher(scripts) : null;
    saveBlob(await siteZip(project, encipher), project.name + '-site.zip');
  } catch (e) {
    note('公開用サイトを作れませんでした: ' + e.message);
  } finally {
    $('publish').disabled = false;
  }
}

const manual = new Manual($('manual'), $('manual-search'), $('manual-results'));
const commandAnchors = fetch('studio/commands.json').then((r) => r.json()).catch(() => ({}));
async function openManualAt(word) {
  showTab('manual-pane');
  const anchors = await commandAnchors;
  await manual.show(anchors[word] || 'quick-start');
}

function showTab(id) {
  for (const b of document.querySelectorAll('#tabs button')) b.classList.toggle('chosen', b.dataset.tab === id);
  for (const id2 of ['transcript', 'trace-panel', 'manual-pane']) $(id2).hidden = id2 !== id;
  if (id === 'manual-pane') manual.load();
}

// ---- the page's controls ------------------------------------------------------------------------

// The player's keys on the screen, for tablets: shown at once on a touch screen.
function showKeys(on) {
  $('pad').hidden = $('buttons').hidden = !on;
  $('keys-toggle').setAttribute('aria-pressed', String(on));
}
showKeys(matchMedia('(pointer: coarse)').matches);
$('keys-toggle').onclick = () => showKeys($('pad').hidden);

$('run').onclick = run;
// Ctrl+Enter runs from anywhere in the page, the game's screen included.
addEventListener('keydown', (e) => {
  if ((e.ctrlKey || e.metaKey) && e.key === 'Enter' && !e.target.closest?.('.cm-editor')) {
    e.preventDefault();
    run();
  }
});
$('stop').onclick = stop;
$('share').onclick = share;
$('publish').onclick = publish;
$('download').onclick = download;
$('manual-button').onclick = () => openManualAt(editor.commandWord());
$('new-project').onclick = () => createProject('新しいゲーム', { 'start.qrs': { text: FIRST_SCRIPT } }, 'start.qrs');
$('new-file').onclick = newFile;
$('projects').onchange = (e) => { if (e.target.value) openProject(e.target.value); };
$('project-name').onchange = (e) => { project.name = e.target.value || project.name; saveSoon(); refreshList(); };
$('make-copy').onclick = async () => {
  readOnly = false;
  const copy = store.newProject(project.name, project.files, project.start);
  history.replaceState(null, '', location.pathname + location.search);
  show(copy);
  unsaved = true;
  await save();
  refreshList();
};
for (const b of document.querySelectorAll('#tabs button')) b.onclick = () => showTab(b.dataset.tab);
// The manual's links in hover texts open the manual of the page at their section.
document.addEventListener('click', (e) => {
  const a = e.target.closest && e.target.closest('.cm-tooltip a[href*="manual.html#"]');
  if (!a) return;
  e.preventDefault();
  showTab('manual-pane');
  manual.show(a.getAttribute('href').split('#')[1]);
});
$('share-box').querySelector('.copy').onclick = () => navigator.clipboard.writeText($('share-box').querySelector('.link').value);
$('open-zip').onchange = async (e) => {
  const file = e.target.files[0];
  if (file) await openZip(file.name, await file.arrayBuffer());
  e.target.value = '';
};
$('open-folder').onchange = async (e) => {
  const list = [...e.target.files];
  if (!list.length) return;
  const root = list[0].webkitRelativePath.split('/')[0];
  await openEntries(root, await Promise.all(list.map(async (f) => ({ name: f.webkitRelativePath.slice(root.length + 1), bytes: new Uint8Array(await f.arrayBuffer()) }))));
  e.target.value = '';
};
const files = $('files');
files.addEventListener('dragover', (e) => { e.preventDefault(); files.classList.add('dropping'); });
files.addEventListener('dragleave', () => files.classList.remove('dropping'));
files.addEventListener('drop', async (e) => {
  e.preventDefault();
  files.classList.remove('dropping');
  const got = await dropped(e.dataTransfer);
  if (got.zip) return openZip(got.zip.name, await got.zip.arrayBuffer());
  if (!readOnly) addFiles(got.entries);
});
addEventListener('pagehide', () => save());
document.addEventListener('visibilitychange', () => { if (document.visibilityState === 'hidden') save(); });
store.onSavedElsewhere(({ id, rev }) => {
  if (project && id === project.id && rev > project.rev)
    note('このプロジェクトは別のタブで変更されました。', { id: 'elsewhere-note', actions: [['読み込む', () => openProject(id)]] });
});

// ---- the start: a share link, the last project, or a first one ------------------------------------

async function start() {
  if (isShareLink(location.hash)) {
    try {
      const p = await openShareLink(location.hash);
      show({ id: null, ...p, rev: 0 }, true);
      return;
    } catch (e) {
      note(e instanceof ShareLinkError ? e.message : String(e), { id: 'link-note' });
    }
  }
  let list = [];
  try { list = await store.listProjects(); } catch (e) {
    note('このブラウザでは作品を保存できません (' + e.message + ')。.zip をダウンロードして残してください。', { id: 'storage-note' });
  }
  const last = localStorage.getItem('quorel-studio-last');
  const id = list.some((p) => p.id === last) ? last : list[0] && list[0].id;
  const p = id && await store.loadProject(id);
  if (p) show(p);
  else await createProject('はじめてのゲーム', { 'start.qrs': { text: FIRST_SCRIPT } }, 'start.qrs');
}

window.quorelStudio = {
  project: () => project, editor, runner, language, save, readOnly: () => readOnly, shareLink: () => shareLink(project, location.href.split('#')[0]),
  siteZip: (encipher) => siteZip(project, encipher ? (s) => language.encipher(s) : null),
};
start().then(() => { window.quorelStudioReadyAt = performance.now(); });
language.client.initializing.then(() => { window.quorelStudioServerAt = performance.now(); });
