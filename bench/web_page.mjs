// The player page's figures in headless Chromium: page load to the first frame of
// the example game (median of RUNS loads; and with an empty cache on a network
// throttled to 10 Mbit/s and 40 ms, with the bytes fetched by then and when the
// soundfont had arrived), and the sprite benchmark's frames per
// second (100 frames of 1000 masked copies, timed from its first frame to its end).
//   node bench/web_page.mjs EXAMPLE_SITE SPRITES_SITE RUNS NODE_MODULES
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';
import { createRequire } from 'node:module';

const [exampleSite, spritesSite, runs, nodeModules] = process.argv.slice(2);
const puppeteer = createRequire(path.join(nodeModules, 'index.js'))('puppeteer-core');

// A static server as web hosts are: files that compress are sent gzipped to a
// browser that takes it (fonts in WOFF2, pictures and zips as they are).
const PACKED = new Set(['.woff2', '.png', '.jpg', '.gif', '.zip']);
function serve(root) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
                  '.json': 'application/json' };
  const gzipped = new Map();
  const server = http.createServer((req, res) => {
    let file = path.join(root, decodeURIComponent(new URL(req.url, 'http://x').pathname));
    if (fs.existsSync(file) && fs.statSync(file).isDirectory()) file = path.join(file, 'index.html');
    if (!fs.existsSync(file)) { res.writeHead(404); res.end(); return; }
    const headers = { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' };
    if (PACKED.has(path.extname(file)) || !/gzip/.test(req.headers['accept-encoding'] || '')) {
      res.writeHead(200, headers);
      fs.createReadStream(file).pipe(res);
      return;
    }
    if (!gzipped.has(file)) gzipped.set(file, zlib.gzipSync(fs.readFileSync(file), { level: 9 }));
    res.writeHead(200, { ...headers, 'Content-Encoding': 'gzip', 'Content-Length': gzipped.get(file).length });
    res.end(gzipped.get(file));
  });
  return new Promise((r) => server.listen(0, '127.0.0.1', () => r(server)));
}

const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium',
  userDataDir: fs.mkdtempSync('/tmp/quorel-bench-'),
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
const example = await serve(exampleSite), sprites = await serve(spritesSite);
try {
  const loads = [];
  for (let i = 0; i < Number(runs); ++i) {
    const page = await browser.newPage();
    await page.goto('http://127.0.0.1:' + example.address().port + '/');
    await page.waitForFunction(() => window.quorelFirstFrameAt > 0, { timeout: 60000 });
    loads.push(await page.evaluate(() => window.quorelFirstFrameAt));
    await page.close();
  }
  loads.sort((a, b) => a - b);
  console.log('page load to first frame: ' + Math.round(loads[loads.length >> 1]) + ' ms (median of ' + loads.length + ')');
  const throttled = [];
  for (let i = 0; i < Number(runs); ++i) {
    const context = await browser.createBrowserContext();  // no cache, no service worker
    const page = await context.newPage();
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 40,
      downloadThroughput: 10e6 / 8, uploadThroughput: 10e6 / 8 });
    let bytes = 0;
    cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
    await page.goto('http://127.0.0.1:' + example.address().port + '/');
    await page.waitForFunction(() => window.quorelFirstFrameAt > 0, { timeout: 120000 });
    const first = await page.evaluate(() => window.quorelFirstFrameAt);
    const fetched = bytes;
    const sf2 = await page.evaluate(() => new Promise((resolve) => {
      const look = () => {
        const e = performance.getEntriesByType('resource').find((r) => r.name.endsWith('.sf2') && r.responseEnd > 0);
        if (e) resolve(e.responseEnd); else setTimeout(look, 100);
      };
      look();
    }));
    throttled.push({ first, fetched, sf2 });
    await context.close();
  }
  throttled.sort((a, b) => a.first - b.first);
  const mid = throttled[throttled.length >> 1];
  console.log('at 10 Mbit/s, 40 ms, empty cache: first frame ' + Math.round(mid.first) + ' ms (' +
              (mid.fetched / 1e6).toFixed(2) + ' MB fetched by then), soundfont in at ' + Math.round(mid.sf2) +
              ' ms (median of ' + throttled.length + ')');
  const page = await browser.newPage();
  await page.goto('http://127.0.0.1:' + sprites.address().port + '/');
  await page.waitForFunction(() => window.quorelEnded, { timeout: 300000 });
  const { first, end } = await page.evaluate(() => ({ first: window.quorelFirstFrameAt, end: window.quorelEnded.at }));
  console.log('sprites: 100 frames in ' + Math.round(end - first) + ' ms, ' + (100000 / (end - first)).toFixed(1) + ' frames per second');
} finally {
  await browser.close();
  example.close();
  sprites.close();
}
