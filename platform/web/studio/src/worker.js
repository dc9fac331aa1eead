// The studio's language worker: a language server over postMessage (one JSON-RPC body
// a message). It keeps the project's files in the checker's file system and answers
// with the checker's findings (those of --check), the manual's command entries for
// hover, and completion of command words, labels and variables.
/* global importScripts, createChecker */
importScripts('quorel-check.js');

const ROOT = '/project/';
const uriOf = (name) => 'file://' + ROOT + name.split('/').map(encodeURIComponent).join('/');
const nameOf = (uri) => decodeURIComponent(uri.replace(/^file:\/\//, '')).replace(ROOT, '');

let checker = null, commands = {};
const ready = Promise.all([
  createChecker().then((m) => { checker = m; }),
  fetch('commands.json').then((r) => r.json()).then((c) => { commands = c; }),
]);
const texts = new Map();   // open documents: uri -> text
let start = 'start.qrs', published = new Set();

const send = (message) => postMessage(JSON.stringify(message));
const encoder = new TextEncoder();
const scriptBytes = (text) => encoder.encode('\uFEFF' + text.replace(/\r?\n/g, '\r\n'));

function writeFile(name, bytes) {
  const path = ROOT + name;
  checker.FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
  checker.FS.writeFile(path, bytes);
}

function callText(fn, ...paths) {
  const args = paths.map((p) => {
    const n = checker.lengthBytesUTF8(p) + 1, at = checker._malloc(n);
    checker.stringToUTF8(p, at, n);
    return at;
  });
  const out = checker['_' + fn](...args);
  args.forEach((a) => checker._free(a));
  if (!out) return null;
  const text = checker.UTF8ToString(out);
  checker._free(out);
  return text;
}

// "FILE:LINE: error|warning: MESSAGE [STATEMENT]" as diagnostics of FILE's document.
function check() {
  const lines = callText('quorel_check', ROOT + start).split('\n').filter(Boolean);
  const found = new Map();
  for (const line of lines) {
    const m = /^(.*?):(\d+): (error|warning): (.*)$/.exec(line);
    if (!m) continue;
    const uri = uriOf(m[1].startsWith(ROOT) ? m[1].slice(ROOT.length) : m[1]);
    const at = Math.max(0, Number(m[2]) - 1);
    const width = ((texts.get(uri) || '').split('\n')[at] || '').length;
    if (!found.has(uri)) found.set(uri, []);
    found.get(uri).push({ range: { start: { line: at, character: 0 }, end: { line: at, character: width } },
      severity: m[3] === 'error' ? 1 : 2, source: 'quorel', message: m[4] });
  }
  for (const uri of new Set([...published, ...texts.keys()]))
    if (!found.has(uri)) found.set(uri, []);
  for (const [uri, diagnostics] of found) send({ jsonrpc: '2.0', method: 'textDocument/publishDiagnostics', params: { uri, diagnostics } });
  published = new Set([...found].filter(([, d]) => d.length).map(([u]) => u));
}
let checkTimer = 0;
const checkSoon = () => { clearTimeout(checkTimer); checkTimer = setTimeout(() => ready.then(check), 120); };

function offsetOf(text, { line, character }) {
  let at = 0;
  for (let l = 0; l < line; ++l) {
    const next = text.indexOf('\n', at);
    if (next < 0) return text.length;
    at = next + 1;
  }
  return Math.min(at + character, text.length);
}

function wordAt(text, position) {
  const line = text.split('\n')[position.line] || '';
  const isWord = (c) => c && !/[\s,:;"{}=<>+\-*%^&|~!()[\]]/.test(c);
  let from = position.character, to = position.character;
  while (from > 0 && isWord(line[from - 1]) && line[from - 1] !== '/') --from;
  if (from > 0 && line[from - 1] === '/') --from;
  while (isWord(line[to]) && line[to] !== '/') ++to;
  return { word: line.slice(from, to), from, to, line };
}

function hover({ textDocument, position }) {
  const { word, from, to } = wordAt(texts.get(textDocument.uri) || '', position);
  const entry = commands[word.toLowerCase()];
  if (!entry) return null;
  const summary = entry.markdown.split(/\n\n/).slice(0, 2).join('\n\n');
  return { contents: { kind: 'markdown', value: summary },
    range: { start: { line: position.line, character: from }, end: { line: position.line, character: to } } };
}

// Command words after "/", labels after /go and /gosub, variables after "$"; each
// replaces the word typed so far, its sigil included.
function completion({ textDocument, position }) {
  const text = texts.get(textDocument.uri) || '';
  const before = (text.split('\n')[position.line] || '').slice(0, position.character);
  const item = (label, kind, from, detail) => ({ label, kind, detail,
    textEdit: { newText: label, range: { start: { line: position.line, character: from }, end: position } } });
  const label = /^(\s*\/go(?:sub)?\s+)(\*?[^\s,:]*)$/i.exec(before);
  if (label) {
    const labels = new Set([...text.matchAll(/^\s*\*([^\s;:,]+)/gm)].map((m) => '*' + m[1]));
    return [...labels].map((l) => item(l, 18, label[1].length));
  }
  const word = /(\/[a-z]*|\$[^\s,:=+\-*/%^&|~<>!"{}[\];]*)$/i.exec(before);
  if (!word) return [];
  const from = before.length - word[1].length;
  if (word[1][0] === '/') return Object.entries(commands).map(([w, e]) => item(w, 14, from, e.usage));
  const vars = new Set([...text.matchAll(/\$[^\s,:=+\-*/%^&|~<>!"{}[\];]+/g)].map((v) => v[0].toLowerCase()));
  return [...vars].map((v) => item(v, 6, from));
}

const handlers = {
  initialize: () => ({ capabilities: { textDocumentSync: { openClose: true, change: 2 }, hoverProvider: true,
    completionProvider: { triggerCharacters: ['/', '*', '$'] } }, serverInfo: { name: 'quorel checker' } }),
  shutdown: () => null,
  'textDocument/hover': hover,
  'textDocument/completion': completion,
};
const notifications = {
  'textDocument/didOpen': ({ textDocument }) => { texts.set(textDocument.uri, textDocument.text); written(textDocument.uri); },
  'textDocument/didChange': ({ textDocument, contentChanges }) => {
    let text = texts.get(textDocument.uri) || '';
    for (const c of contentChanges)
      text = c.range ? text.slice(0, offsetOf(text, c.range.start)) + c.text + text.slice(offsetOf(text, c.range.end)) : c.text;
    texts.set(textDocument.uri, text);
    written(textDocument.uri);
  },
  'textDocument/didClose': ({ textDocument }) => { texts.delete(textDocument.uri); },
};

// The page's project: its files ({name: text | bytes}) and its start script.
async function project({ files, start: first }) {
  await ready;
  try { removeTree(ROOT); } catch (e) { /* the first project */ }
  for (const [name, f] of Object.entries(files)) writeFile(name, typeof f === 'string' ? scriptBytes(f) : f);
  for (const [uri, text] of texts) writeFile(nameOf(uri), scriptBytes(text));
  start = first;
  checkSoon();
}

function removeTree(path) {
  const FS = checker.FS;
  for (const name of FS.readdir(path)) {
    if (name === '.' || name === '..') continue;
    const p = path + name;
    if (FS.isDir(FS.stat(p).mode)) { removeTree(p + '/'); FS.rmdir(p); } else FS.unlink(p);
  }
}

async function written(uri) {
  await ready;
  writeFile(nameOf(uri), scriptBytes(texts.get(uri)));
  checkSoon();
}

// Enciphers scripts for the page: {encipher: id, files: {name: text}} -> {id, files: {name.qrx: bytes}} | {id, error}.
async function encipher({ encipher: id, files }) {
  await ready;
  const out = {};
  for (const [name, text] of Object.entries(files)) {
    writeFile('.encipher/' + name, scriptBytes(text));
    const target = name.replace(/\.[^./]*$/, '') + '.qrx';
    const failed = callText('quorel_encipher', ROOT + '.encipher/' + name, ROOT + '.encipher/' + target);
    if (failed) return postMessage({ id, error: name + ': ' + failed });
    out[target] = checker.FS.readFile(ROOT + '.encipher/' + target);
  }
  postMessage({ id, files: out });
}

onmessage = async (e) => {
  if (typeof e.data !== 'string') return e.data.project ? project(e.data.project) : encipher(e.data);
  const message = JSON.parse(e.data);
  if (message.id !== undefined && message.method) {
    const handler = handlers[message.method];
    await ready;
    send(handler ? { jsonrpc: '2.0', id: message.id, result: handler(message.params || {}) }
                 : { jsonrpc: '2.0', id: message.id, error: { code: -32601, message: 'not handled: ' + message.method } });
  } else if (notifications[message.method]) {
    notifications[message.method](message.params || {});
  }
};
