// The studio's language worker: the language server in WebAssembly, one JSON-RPC body
// a message each way. The project's files live in the worker's file system under
// /project/, where the server reads linked scripts and the names it offers; the
// worker also enciphers scripts for publishing.
/* global importScripts, createWorkerEngine */
importScripts('quorel-worker.js');

const ROOT = '/project/';
let engine = null;
const ready = createWorkerEngine().then((m) => { engine = m; });
const scriptBytes = (text) => new TextEncoder().encode('\uFEFF' + text.replace(/\r?\n/g, '\r\n'));

function writeFile(path, bytes) {
  engine.FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
  engine.FS.writeFile(path, bytes);
}

function removeTree(path) {
  const FS = engine.FS;
  for (const name of FS.readdir(path)) {
    if (name === '.' || name === '..') continue;
    const p = path + name;
    if (FS.isDir(FS.stat(p).mode)) { removeTree(p + '/'); FS.rmdir(p); } else FS.unlink(p);
  }
}

// Calls an exported function on texts; its text result (freed here), or null.
function call(fn, ...texts) {
  const args = texts.map((t) => {
    const n = engine.lengthBytesUTF8(t) + 1, at = engine._malloc(n);
    engine.stringToUTF8(t, at, n);
    return at;
  });
  const out = engine['_' + fn](...args);
  args.forEach((a) => engine._free(a));
  if (!out) return null;
  const text = engine.UTF8ToString(out);
  engine._free(out);
  return text;
}

// The page's project: {files: {name: text | bytes}}.
function project({ files }) {
  try { removeTree(ROOT); } catch (e) { /* the first project */ }
  for (const [name, f] of Object.entries(files)) writeFile(ROOT + name, typeof f === 'string' ? scriptBytes(f) : f);
}

// {encipher: id, files: {name: text}} -> {id, files: {name.qrx: bytes}} | {id, error}.
function encipher({ encipher: id, files }) {
  const out = {};
  for (const [name, text] of Object.entries(files)) {
    const source = '/encipher/' + name, target = name.replace(/\.[^./]*$/, '') + '.qrx';
    writeFile(source, scriptBytes(text));
    const failed = call('quorel_encipher', source, '/encipher/' + target);
    if (failed) return postMessage({ id, error: name + ': ' + failed });
    out[target] = engine.FS.readFile('/encipher/' + target);
  }
  postMessage({ id, files: out });
}

onmessage = async (e) => {
  await ready;
  if (e.data.file) return writeFile(ROOT + e.data.file.name, scriptBytes(e.data.file.text));
  if (typeof e.data !== 'string') return e.data.project ? project(e.data.project) : encipher(e.data);
  for (const body of call('quorel_lsp_handle', e.data).split('\n')) if (body) postMessage(body);
};
