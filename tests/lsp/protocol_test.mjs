// quorel --lsp through npm's vscode-jsonrpc client, as editors talk to it: framing with
// Japanese payloads, the lifecycle, whole and ranged changes, positions past the text,
// and the findings of every script fixture against quorel --check.
//   node protocol_test.mjs QUOREL FIXTURE_DIR... EDITORS_NODE_MODULES
import { spawn, spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import assert from 'node:assert/strict';

const [quorel, ...rest] = process.argv.slice(2);
const modules = rest.pop();
const fixtureDirs = rest;
const require = createRequire(path.join(modules, 'x.js'));
const rpc = require('vscode-jsonrpc/node');

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'quorel-lsp-'));
const uriOf = (file) => 'file://' + file.split('/').map(encodeURIComponent).join('/');

// A server and a client connected to it; diagnostics are kept by URI as they come.
function start() {
  const child = spawn(quorel, ['--lsp'], { stdio: ['pipe', 'pipe', 'pipe'] });
  const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  const connection = rpc.createMessageConnection(
    new rpc.StreamMessageReader(child.stdout), new rpc.StreamMessageWriter(child.stdin));
  const diagnostics = new Map();
  let waiting = [];
  connection.onNotification('textDocument/publishDiagnostics', (p) => {
    diagnostics.set(p.uri, p.diagnostics);
    const now = waiting;
    waiting = [];
    now.forEach((w) => w());
  });
  connection.listen();
  // The diagnostics of a URI after the next publication of them.
  const next = (uri) => new Promise((resolve) => {
    const before = diagnostics.get(uri);
    const check = () => (diagnostics.get(uri) !== before ? resolve(diagnostics.get(uri)) : waiting.push(check));
    waiting.push(check);
  });
  return { child, connection, diagnostics, next, exited };
}

async function initialized() {
  const s = start();
  const init = await s.connection.sendRequest('initialize', { processId: null, rootUri: null, capabilities: {} });
  assert.equal(init.capabilities.positionEncoding, 'utf-16');
  s.connection.sendNotification('initialized', {});
  return s;
}

const summary = (ds) => ds.map((d) => `${d.code}@${d.range.start.line}:${d.range.start.character}-${d.range.end.character}`);

async function lifecycle() {
  const s = start();
  await assert.rejects(s.connection.sendRequest('textDocument/hover', {}), (e) => e.code === -32002);
  await s.connection.sendRequest('initialize', { processId: null, rootUri: null, capabilities: {} });
  await assert.rejects(s.connection.sendRequest('quorel/nothing', {}), (e) => e.code === -32601);
  await s.connection.sendRequest('shutdown');
  s.connection.sendNotification('exit');
  assert.equal(await s.exited, 0, 'exit after shutdown');
  const t = await initialized();
  t.connection.sendNotification('exit');
  assert.equal(await t.exited, 1, 'exit without shutdown');
}

async function japaneseAndChanges() {
  const s = await initialized();
  const file = path.join(work, '日本語', 'a.qrs');
  fs.mkdirSync(path.dirname(file), { recursive: true });
  const uri = uriOf(file);
  const got = s.next(uri);
  s.connection.sendNotification('textDocument/didOpen', { textDocument: {
    uri, languageId: 'quorel', version: 1, text: '/msg "日本😀":/mzg 1\r\n$a=$b\r\n' } });
  assert.deepEqual(summary(await got), ['unknown-command@0:12-16', 'never-stored@1:3-5']);
  // A ranged change after a character outside the BMP, then the whole text.
  let next = s.next(uri);
  s.connection.sendNotification('textDocument/didChange', { textDocument: { uri, version: 2 },
    contentChanges: [{ range: { start: { line: 0, character: 12 }, end: { line: 0, character: 16 } }, text: '/msg' }] });
  assert.deepEqual(summary(await next), ['never-stored@1:3-5']);
  next = s.next(uri);
  s.connection.sendNotification('textDocument/didChange', { textDocument: { uri, version: 3 },
    contentChanges: [{ text: '$b=1\r\n$a=$b\r\n' }] });
  assert.deepEqual(summary(await next), []);
  const hover = await s.connection.sendRequest('textDocument/hover',
    { textDocument: { uri }, position: { line: 1, character: 4 } });
  assert.match(hover.contents.value, /first stored in a\.qrs line 1/);
  for (const position of [{ line: 0, character: 500 }, { line: 90, character: 0 }])
    assert.equal(await s.connection.sendRequest('textDocument/definition', { textDocument: { uri }, position }), null);
  await s.connection.sendRequest('shutdown');
  s.connection.sendNotification('exit');
  assert.equal(await s.exited, 0);
}

// The framing by hand: a header split across writes, two messages in one write, a
// header without a length, a body that is not JSON.
async function rawFraming() {
  const child = spawn(quorel, ['--lsp'], { stdio: ['pipe', 'pipe', 'pipe'] });
  let out = Buffer.alloc(0);
  child.stdout.on('data', (d) => { out = Buffer.concat([out, d]); });
  const frame = (o) => {
    const body = Buffer.from(typeof o === 'string' ? o : JSON.stringify(o), 'utf8');
    return Buffer.concat([Buffer.from(`Content-Length: ${body.length}\r\n\r\n`), body]);
  };
  const init = frame({ jsonrpc: '2.0', id: 1, method: 'initialize', params: { name: 'テスト' } });
  child.stdin.write(init.subarray(0, 7));
  await new Promise((r) => setTimeout(r, 50));
  child.stdin.write(Buffer.concat([init.subarray(7), Buffer.from('Content-Type: x\r\n\r\n'), frame('{oops'),
    frame({ jsonrpc: '2.0', id: 2, method: 'shutdown' }), frame({ jsonrpc: '2.0', method: 'exit' })]));
  const code = await new Promise((r) => child.on('exit', r));
  assert.equal(code, 0);
  const bodies = [];
  for (let at = 0; at < out.length;) {
    const end = out.indexOf('\r\n\r\n', at);
    const length = Number(/Content-Length: (\d+)/.exec(out.subarray(at, end).toString())[1]);
    bodies.push(JSON.parse(out.subarray(end + 4, end + 4 + length).toString('utf8')));
    at = end + 4 + length;
  }
  assert.deepEqual(bodies.map((b) => b.id ?? null), [1, null, 2]);
  assert.equal(bodies[1].error.code, -32700);
}

// Every .qrs fixture: the server's findings for it are --check's, line by line.
function scripts(dir) {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) return scripts(p);
    return /\.qrs$/i.test(e.name) ? [p] : [];
  });
}

function decoded(bytes) {
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    const text = new TextDecoder('shift_jis').decode(bytes);
    return text.includes('\uFFFD') ? null : text;
  }
}

const oneLine = (text) => text.replace(/\r\n|\r|\n/g, ' ');

async function sameFindingsAsCheck() {
  const s = await initialized();
  let compared = 0;
  const differences = [];
  for (const dir of fixtureDirs) {
    for (const file of scripts(dir)) {
      const folder = path.dirname(file);
      // A folder with a start script is checked as one game, which --check on one
      // of its other scripts does not do.
      if (fs.readdirSync(folder).some((n) => /^start\.qr[sx]$/i.test(n)) && !/^start\.qrs$/i.test(path.basename(file))) continue;
      const text = decoded(fs.readFileSync(file));
      if (text === null) continue;
      const check = spawnSync(quorel, ['--check', file], { encoding: 'utf8' });
      // Lines are compared too, but for a code page 932 script whose lines an LF alone
      // runs together: the server names the lines the editor shows.
      const linesRunTogether = check.stderr.includes('an LF without CR');
      const expected = check.stderr.split('\n').filter((l) => l.startsWith(file + ':')).map((l) => {
        const m = /^:(\d+): (error|warning): (.*?)( \[.*\])?$/.exec(l.slice(file.length));
        return m ? `${linesRunTogether ? '' : m[1]} ${m[2]} ${m[3]}` : l;
      });
      const uri = uriOf(file);
      const got = s.next(uri);
      s.connection.sendNotification('textDocument/didOpen', { textDocument: { uri, languageId: 'quorel', version: 1, text } });
      const actual = (await got).filter((d) => d.code !== 'misread-encoding')
        .map((d) => `${linesRunTogether ? '' : d.range.start.line + 1} ${d.severity === 1 ? 'error' : 'warning'} ${oneLine(d.message)}`);
      s.connection.sendNotification('textDocument/didClose', { textDocument: { uri } });
      const lines = (l) => [...l].sort().join('\n');
      if (lines(expected) !== lines(actual)) differences.push(`${file}\n  --check: ${lines(expected)}\n  server:  ${lines(actual)}`);
      ++compared;
    }
  }
  assert.ok(compared > 50, `only ${compared} scripts compared`);
  assert.deepEqual(differences, []);
  await s.connection.sendRequest('shutdown');
  s.connection.sendNotification('exit');
  await s.exited;
  console.log(`${compared} scripts give --check's findings`);
}

try {
  await lifecycle();
  await japaneseAndChanges();
  await rawFraming();
  await sameFindingsAsCheck();
  console.log('protocol test passed');
} finally {
  fs.rmSync(work, { recursive: true, force: true });
}
