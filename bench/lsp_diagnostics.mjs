// The language server's answer to one edit of a script of 10000 pieces: the time from
// a ranged didChange to the diagnostics it publishes, over RUNS edits (median, least,
// most), and the first check when the script is opened.
//   node bench/lsp_diagnostics.mjs [QUOREL_BIN] [RUNS]
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const quorel = process.argv[2] ?? 'build/bin/quorel';
const runs = Number(process.argv[3] ?? 21);
const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'quorel-lsp-bench-'));
const file = path.join(folder, 'start.qrs');
const uri = 'file://' + file;

// 9999 pieces and the end piece: labels, subroutine calls, loops, blocks, assignments
// (a group of ten lines is 15 pieces).
const lines = [];
let pieces = 0;
for (let i = 0; pieces + 15 <= 9999; ++i, pieces += 15) {
  lines.push(`*l${i}`, `$v${i % 50}=$v${(i + 1) % 50}+${i}`, `/if $v${i % 50}>3 {`, `/gosub l${i}`, '}',
    `/repeat $i,1,3`, `/msg "日本語"`, `/loop`, `/color 1,2,3`, '/ret');
}
for (; pieces < 9999; ++pieces) lines.push('$x=1');
const text = lines.join('\r\n') + '\r\n';
fs.writeFileSync(file, text);

const server = spawn(quorel, ['--lsp'], { stdio: ['pipe', 'pipe', 'inherit'] });
let buffer = Buffer.alloc(0);
let waiting = null;
server.stdout.on('data', (data) => {
  buffer = Buffer.concat([buffer, data]);
  for (;;) {
    const end = buffer.indexOf('\r\n\r\n');
    if (end < 0) return;
    const length = Number(/Content-Length: (\d+)/i.exec(buffer.subarray(0, end).toString())[1]);
    if (buffer.length < end + 4 + length) return;
    const message = JSON.parse(buffer.subarray(end + 4, end + 4 + length).toString('utf8'));
    buffer = buffer.subarray(end + 4 + length);
    if (waiting && (message.id === waiting.id || (waiting.id === undefined && message.method === 'textDocument/publishDiagnostics'))) {
      const w = waiting;
      waiting = null;
      w.resolve(message);
    }
  }
});
const send = (message) => {
  const body = Buffer.from(JSON.stringify({ jsonrpc: '2.0', ...message }), 'utf8');
  server.stdin.write(Buffer.concat([Buffer.from(`Content-Length: ${body.length}\r\n\r\n`), body]));
};
const answer = (message) => new Promise((resolve) => { waiting = { id: message.id, resolve }; send(message); });

await answer({ id: 1, method: 'initialize', params: { capabilities: {} } });
let start = process.hrtime.bigint();
const opened = await answer({ method: 'textDocument/didOpen',
  params: { textDocument: { uri, languageId: 'quorel', version: 1, text } } });
const openMs = Number(process.hrtime.bigint() - start) / 1e6;
const times = [];
for (let k = 0; k < runs; ++k) {
  // The assignment of the middle group, written anew.
  const line = 3331;
  start = process.hrtime.bigint();
  await answer({ method: 'textDocument/didChange', params: { textDocument: { uri, version: k + 2 },
    contentChanges: [{ range: { start: { line, character: 0 }, end: { line, character: 99 } }, text: `$v33=${k}` }] } });
  times.push(Number(process.hrtime.bigint() - start) / 1e6);
}
await answer({ id: 2, method: 'shutdown' });
send({ method: 'exit' });
fs.rmSync(folder, { recursive: true, force: true });
times.sort((a, b) => a - b);
console.log(`pieces: 10000, diagnostics at open: ${opened.params.diagnostics.map((d) => d.code).join(", ") || "none"}`);
console.log(`open: ${openMs.toFixed(1)} ms; after one change (${runs} runs): median ${times[runs >> 1].toFixed(1)} ms, ` +
  `least ${times[0].toFixed(1)} ms, most ${times[runs - 1].toFixed(1)} ms`);
