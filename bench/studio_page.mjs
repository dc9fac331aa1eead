// The studio's figures in headless Chromium: page load to ready (the project in the
// editor) and to the language server's answer to initialize, in a fresh profile each
// time; and run to first frame (Ctrl+Enter to the first picture on the screen), for
// the first run of a page (the engine compiled then) and for the runs after it.
// Medians of RUNS.
//   node bench/studio_page.mjs PLAYER_FOLDER RUNS NODE_MODULES
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { serve } from '../tests/web/browser.mjs';

const [player, runs, nodeModules] = process.argv.slice(2);
const puppeteer = createRequire(path.join(nodeModules, 'index.js'))('puppeteer-core');
const median = (xs) => Math.round(xs.sort((a, b) => a - b)[xs.length >> 1]);
const server = await serve(fs.realpathSync(player));
const url = 'http://127.0.0.1:' + server.address().port + '/studio.html';
const ready = [], serverReady = [], firstRun = [], laterRuns = [];

async function runToFirstFrame(page) {
  return page.evaluate(() => new Promise((resolve) => {
    const view = quorelStudio.runner.view, at = performance.now();
    document.getElementById('run').click();
    const wait = () => (view.firstFrameAt > 0 ? resolve(view.firstFrameAt - at) : setTimeout(wait, 1));
    wait();
  }));
}

for (let i = 0; i < Number(runs); ++i) {
  const browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium', userDataDir: fs.mkdtempSync(path.join(os.tmpdir(), 'quorel-studio-bench-')),
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking'],
  });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1400, height: 800 });
    await page.goto(url);
    await page.waitForFunction(() => window.quorelStudioReadyAt > 0 && window.quorelStudioServerAt > 0, { timeout: 60000 });
    ready.push(await page.evaluate(() => window.quorelStudioReadyAt));
    serverReady.push(await page.evaluate(() => window.quorelStudioServerAt));
    firstRun.push(await runToFirstFrame(page));
    for (let k = 0; k < 3; ++k) {
      await page.evaluate(() => quorelStudio.runner.stop());
      laterRuns.push(await runToFirstFrame(page));
    }
  } finally {
    await browser.close();
  }
}
server.close();
console.log('studio load to ready: ' + median(ready) + ' ms; to the language server\'s answer: ' + median(serverReady) + ' ms');
console.log('run to first frame: first run ' + median(firstRun) + ' ms, later runs ' + median(laterRuns) + ' ms (medians of ' + runs + ' and ' + laterRuns.length + ')');
