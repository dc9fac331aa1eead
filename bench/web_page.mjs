// The player page's figures in headless Chromium: page load to the first frame of
// the example game (median of RUNS loads), and the sprite benchmark's frames per
// second (100 frames of 1000 masked copies, timed from its first frame to its end).
//   node bench/web_page.mjs EXAMPLE_SITE SPRITES_SITE RUNS NODE_MODULES
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { createRequire } from 'node:module';

const [exampleSite, spritesSite, runs, nodeModules] = process.argv.slice(2);
const puppeteer = createRequire(path.join(nodeModules, 'index.js'))('puppeteer-core');

function serve(root) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
                  '.json': 'application/json' };
  const server = http.createServer((req, res) => {
    let file = path.join(root, decodeURIComponent(new URL(req.url, 'http://x').pathname));
    if (fs.existsSync(file) && fs.statSync(file).isDirectory()) file = path.join(file, 'index.html');
    if (!fs.existsSync(file)) { res.writeHead(404); res.end(); return; }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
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
