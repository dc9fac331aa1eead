// What the browser tests share: checks, games made shipped and exported as sites,
// a static server, headless Chromium, and waiting on the page.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { createRequire } from 'node:module';

let failures = 0;
export function check(ok, what) {
  console.log((ok ? 'ok   ' : 'FAIL ') + what);
  if (!ok) failures++;
}

export function finish() {
  console.log(failures ? failures + ' check(s) failed' : 'all checks passed');
  process.exit(failures ? 1 : 0);
}

// An empty work folder, by its real path.
export function workFolder(root) {
  fs.rmSync(root, { recursive: true, force: true });
  fs.mkdirSync(root, { recursive: true });
  return fs.realpathSync(root);
}

// A game written as UTF-8 with LF line ends, made a shipped game in work/name:
// start.qrx enciphered from its code page 932 text.
export function shippedFromSource(quorel, work, source, name) {
  const folder = path.join(work, name);
  fs.cpSync(source, folder, { recursive: true });
  const plain = path.join(folder, 'start.qrs');
  const r = spawnSync('sh', ['-c', 'iconv -f UTF-8 -t CP932 "$1" | sed "s/$/\\r/" > "$1.cp932" && mv "$1.cp932" "$1"', 'sh', plain]);
  if (r.status !== 0) throw new Error('cannot convert ' + plain);
  const e = spawnSync(path.join(path.dirname(quorel), 'qrs2qrx'), ['--headless', plain], { encoding: 'utf8' });
  if (e.status !== 0) throw new Error('qrs2qrx failed: ' + e.stderr);
  fs.rmSync(plain);
  return folder;
}

// A game written as UTF-8 with LF line ends, made a plain game in work/name: its
// start.qrs in code page 932 with CR LF line ends, as authors write them.
export function plainFromSource(work, source, name) {
  const folder = path.join(work, name);
  fs.cpSync(source, folder, { recursive: true });
  const plain = path.join(folder, 'start.qrs');
  const r = spawnSync('sh', ['-c', 'iconv -f UTF-8 -t CP932 "$1" | sed "s/$/\\r/" > "$1.cp932" && mv "$1.cp932" "$1"', 'sh', plain]);
  if (r.status !== 0) throw new Error('cannot convert ' + plain);
  return folder;
}

// Exports the game; what --export-web printed.
export function exportSite(quorel, game, out, options = []) {
  const r = spawnSync(quorel, ['--export-web', ...options, game, out], { encoding: 'utf8' });
  if (r.status !== 0) throw new Error('--export-web failed: ' + r.stderr);
  return r.stdout;
}

// The canvas's pixels as {width, height, data: [r, g, b, a, ...]}.
export function canvasPixels(page) {
  return page.evaluate(() => {
    const c = document.getElementById('screen');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height);
    return { width: c.width, height: c.height, data: Array.from(d.data) };
  });
}

// How alike (0 to 1) the example game's basket row is at x `x0` of `a` and at `x1` of
// `b`: the basket is 32 pixels wide at y 252 to 275 and starts at x 184.
export function basketAlike(a, x0, b, x1) {
  let same = 0, all = 0;
  for (let y = 252; y < 276; ++y)
    for (let x = 0; x < 32; ++x)
      for (let c = 0; c < 3; ++c, ++all)
        if (a.data[(y * a.width + x0 + x) * 4 + c] === b.data[(y * b.width + x1 + x) * 4 + c]) same++;
  return same / all;
}

// A static server for one folder, as any web host serves it.
export function serve(root) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript', '.css': 'text/css',
                  '.wasm': 'application/wasm', '.json': 'application/json' };
  const server = http.createServer((req, res) => {
    const file = path.join(root, decodeURIComponent(new URL(req.url, 'http://x').pathname));
    const target = fs.existsSync(file) && fs.statSync(file).isDirectory() ? path.join(file, 'index.html') : file;
    if (!target.startsWith(root) || !fs.existsSync(target)) { res.writeHead(404); res.end(); return; }
    res.writeHead(200, { 'Content-Type': types[path.extname(target)] || 'application/octet-stream' });
    fs.createReadStream(target).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Headless Chromium; `extraArgs` adds to its command line.
export function launch(nodeModules, work, extraArgs = []) {
  const puppeteer = createRequire(path.join(nodeModules, 'index.js'))('puppeteer-core');
  return puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    userDataDir: fs.mkdtempSync(path.join(work, 'profile-')),
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync', ...extraArgs],
  });
}

export async function waitFor(page, fn, what, timeout = 20000, ...args) {
  try {
    await page.waitForFunction(fn, { timeout, polling: 50 }, ...args);
    return true;
  } catch (e) {
    check(false, what + ' (timed out)');
    return false;
  }
}
