// The player page's gamepads and music in headless Chromium, with sound held back
// until the first key as browsers do.
// Gamepads: navigator.getGamepads() is replaced in the page by pads the test sets;
// a script reports what /keyst and /inkey see, which must be the keys the desktop's
// mapping gives (platform/desktop/gamepad_keys.cpp) for the same buttons and stick.
// Music: everything that reaches the page's audio output is also fed to an analyser,
// so the test hears whether the synthesizer sounds; a tune with a short note and a
// long silence tells a repeat at its end from a restart in the middle.
//   node devices_test.mjs QUOREL PAD_GAME MUSIC_GAME WORK NODE_MODULES
import fs from 'node:fs';
import path from 'node:path';
import { check, exportSite, finish, launch, serve, shippedFromSource, waitFor, workFolder } from './browser.mjs';

const [quorel, padGame, musicGame, workRoot, nodeModules] = process.argv.slice(2);
const work = workFolder(workRoot);

// ---- gamepads ------------------------------------------------------------------

// The W3C standard layout's buttons: 0 A, 1 B, 2 X, 3 Y, 4 and 5 the shoulders, 6 and 7
// the triggers, 8 Back, 9 Start, 10 and 11 the stick presses, 12 to 15 the D-pad up,
// down, left, right, 16 the guide button. Axes: left stick x, y, right stick x, y.
function fakePads() {
  window.testPads = [];
  const pad = (p, index) => ({
    id: 'test pad ' + index, index, connected: true, timestamp: performance.now(),
    mapping: p.mapping ?? 'standard',
    buttons: Array.from({ length: 17 }, (_, b) => ({ pressed: p.buttons.includes(b), touched: p.buttons.includes(b),
                                                     value: p.buttons.includes(b) ? 1 : 0 })),
    axes: p.axes ?? [0, 0, 0, 0],
  });
  Object.defineProperty(Navigator.prototype, 'getGamepads', {
    value() { return [0, 1, 2, 3].map((i) => (window.testPads[i] ? pad(window.testPads[i], i) : null)); },
  });
}

const KEY_NAMES = { 37: 'left', 38: 'up', 39: 'right', 40: 'down', 13: 'enter', 27: 'escape', 32: 'space', 90: 'z' };
// What the script reports for these keys held: /keyst of each, and /inkey the lowest.
function report(keys) {
  const held = (k) => (keys.includes(k) ? 1 : 0);
  return [37, 38, 39, 40, 13, 27, 32, 90].map((k) => KEY_NAMES[k] + ' ' + held(k)).join(' ') +
         ' key ' + (keys.length ? Math.min(...keys) : 0);
}

// The desktop's mapping, case by case: pads as the page sees them, and the keys held.
const PAD_CASES = [
  ['no pad', [], []],
  ['A', [{ buttons: [0] }], [13]],
  ['Start', [{ buttons: [9] }], [13]],
  ['B', [{ buttons: [1] }], [27]],
  ['Back', [{ buttons: [8] }], [27]],
  ['X', [{ buttons: [2] }], [32]],
  ['Y', [{ buttons: [3] }], [90]],
  ['D-pad up', [{ buttons: [12] }], [38]],
  ['D-pad down', [{ buttons: [13] }], [40]],
  ['D-pad left', [{ buttons: [14] }], [37]],
  ['D-pad right', [{ buttons: [15] }], [39]],
  ['shoulders, triggers, stick presses, guide', [{ buttons: [4, 5, 6, 7, 10, 11, 16] }], []],
  ['left stick left', [{ buttons: [], axes: [-0.6, 0, 0, 0] }], [37]],
  ['left stick right and up', [{ buttons: [], axes: [1, -1, 0, 0] }], [38, 39]],
  ['left stick down', [{ buttons: [], axes: [0, 0.6, 0, 0] }], [40]],
  // Half the stick's way or more is a key, as on the desktop; less is drift.
  ['left stick at half its way', [{ buttons: [], axes: [-0.5, 0.5, 0, 0] }], [37, 40]],
  ['left stick within the dead zone', [{ buttons: [], axes: [0.45, -0.45, 0, 0] }], []],
  ['right stick', [{ buttons: [], axes: [0, 0, 1, -1] }], []],
  ['A and the D-pad left together', [{ buttons: [0, 14] }], [13, 37]],
  ['two pads, B on one and Y on the other', [{ buttons: [1] }, { buttons: [3] }], [27, 90]],
  ['a pad the browser has no standard layout for', [{ buttons: [0, 12], mapping: '' }], []],
];

async function testPads(browser, url) {
  const page = await browser.newPage();
  page.on('pageerror', (e) => console.log('page error: ' + e.message));
  await page.evaluateOnNewDocument(fakePads);
  await page.goto(url);
  const caption = () => page.evaluate(() => document.getElementById('caption').textContent);
  const reported = (expected, timeout) => page.waitForFunction((e) => document.getElementById('caption').textContent === e,
                                                              { timeout, polling: 20 }, expected).then(() => true, () => false);
  for (const [name, pads, keys] of PAD_CASES) {
    // Each case starts from no pad, so that its report is the script's answer to it.
    await page.evaluate(() => { window.testPads = []; });
    if (!(await reported(report([]), 5000))) check(false, 'gamepad, ' + name + ': the keys are let go when the pads go');
    await page.evaluate((p) => { window.testPads = p; }, pads);
    const expected = report(keys);
    // A report of no key is the script's answer once it has had time to look.
    if (!keys.length) await new Promise((r) => setTimeout(r, 300));
    const seen = await reported(expected, keys.length ? 5000 : 0);
    check(seen, 'gamepad, ' + name + ': ' + (seen ? expected : await caption() + ', not ' + expected));
  }
  await page.close();
}

// ---- music -----------------------------------------------------------------------

// A one-track MIDI file at 120 beats a minute (480 ticks a beat): an organ note for
// 0.3 s, then silence up to its end at 1.5 s.
function tune() {
  const vlq = (n) => { const out = [n & 0x7f]; while ((n >>= 7)) out.unshift((n & 0x7f) | 0x80); return out; };
  const events = [0, 0xc0, 19, 0, 0x90, 60, 110, ...vlq(288), 0x80, 60, 0, ...vlq(1152), 0xff, 0x2f, 0];
  const header = [0x4d, 0x54, 0x68, 0x64, 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xe0];
  const length = [24, 16, 8, 0].map((s) => (events.length >> s) & 0xff);
  return Buffer.from([...header, 0x4d, 0x54, 0x72, 0x6b, ...length, ...events]);
}

// Everything connected to an audio context's output is also fed to one analyser per
// context, whose loudest sample the page records every 20 ms.
function tapAudio() {
  window.testLevels = [];
  const connect = AudioNode.prototype.connect;
  const analysers = [];
  AudioNode.prototype.connect = function (target, output = 0, ...rest) {
    if (target instanceof AudioDestinationNode) {
      const context = target.context;
      if (!context.testAnalyser) {
        context.testAnalyser = context.createAnalyser();
        analysers.push(context.testAnalyser);
      }
      connect.call(this, context.testAnalyser, output);
    }
    return connect.call(this, target, output, ...rest);
  };
  const samples = new Float32Array(2048);
  setInterval(() => {
    let peak = 0;
    for (const a of analysers) {
      a.getFloatTimeDomainData(samples);
      for (const s of samples) peak = Math.max(peak, Math.abs(s));
    }
    window.testLevels.push([performance.now(), peak]);
  }, 20);
}

// Headless Chromium lets every page sound at once, whatever its autoplay policy says,
// and counts a page it was sent to as activated; this holds an audio context back as a
// browser does for a page the player has not yet clicked or typed in: suspended, and
// resumed only from then on.
function holdSoundBack() {
  let activated = false;
  const activate = (e) => { if (e.isTrusted) activated = true; };
  addEventListener('keydown', activate, true);
  addEventListener('pointerdown', activate, true);
  const Real = window.AudioContext;
  window.AudioContext = class extends Real {
    constructor(...args) {
      super(...args);
      this.heldBack = !activated;
      if (this.heldBack) super.suspend();
    }
    get state() { return this.heldBack ? 'suspended' : super.state; }
    resume() {
      if (!activated) return Promise.resolve();
      this.heldBack = false;
      return super.resume();
    }
  };
}

const LOUD = 0.01;
// The starts of sound, in ms from `from`, in the levels recorded after it: a start
// follows at least 400 ms of silence (the tune's rest is 1.2 s).
function soundStarts(levels, from) {
  const starts = [];
  let quietSince = -Infinity;
  for (const [t, peak] of levels) {
    if (t < from) continue;
    if (peak < LOUD) { if (quietSince === null) quietSince = t; continue; }
    if (quietSince !== null && t - quietSince >= 400) starts.push(Math.round(t - from));
    quietSince = null;
  }
  return starts;
}

// Presses a key (none for null), waits until the script's caption says `caption`,
// and listens for `ms` from the press: the starts of sound, and whether anything
// was heard from `quietAfter` ms on (the synthesizer's notes fade out).
async function pressAndListen(page, key, caption, ms, quietAfter = 0) {
  const from = await page.evaluate(() => performance.now());
  if (key) await page.keyboard.press(key);
  await waitFor(page, (c) => document.getElementById('caption').textContent === c, 'the script answers ' + key + ' with ' + caption, 5000, caption);
  await page.waitForFunction((until) => performance.now() >= until, { polling: 50 }, from + ms);
  const levels = await page.evaluate(() => window.testLevels);
  return { starts: soundStarts(levels, from), loud: levels.some(([t, p]) => t >= from + quietAfter && p >= LOUD) };
}

async function testMusic(browser, url) {
  const page = await browser.newPage();
  page.on('pageerror', (e) => console.log('page error: ' + e.message));
  await page.evaluateOnNewDocument(holdSoundBack);
  await page.evaluateOnNewDocument(tapAudio);
  await page.goto(url);
  const before = await pressAndListen(page, null, 'repeat', 1500);
  const note = await page.evaluate(() => document.getElementById('sound-note')?.textContent);
  check(/クリックかキー/.test(note), 'the page says that sound waits for a click or key: ' + note);
  check(!before.loud, 'nothing is heard before the first key');

  // The first key lets the sound out: the tune, repeated at its end.
  const repeat = await pressAndListen(page, 'KeyA', 'repeat', 9000);
  check(await page.evaluate(() => !document.getElementById('sound-note')), 'the note goes once the sound starts');
  const gaps = repeat.starts.slice(1).map((t, i) => t - repeat.starts[i]);
  // The tune lasts 1.5 s; the repeat check comes once a second, so a repeat starts 1.5
  // to 2.5 s after the one before (with some slack for a busy machine); a check that
  // took the last note for the end would restart it after 1 s. The synthesizer
  // loads its soundfont once the sound is let out.
  check(repeat.starts.length >= 2 && repeat.starts[0] < 5000 && gaps.every((g) => g >= 1400 && g <= 3400),
        'the first key starts the music, which repeats at its end, never in its middle: starts at ' + repeat.starts.join(', ') + ' ms');

  await pressAndListen(page, 'Digit3', 'stopped', 600);
  const once = await pressAndListen(page, 'Digit2', 'once', 5000);
  check(once.starts.length === 1 && once.starts[0] < 1000, 'music played once is heard once: starts at ' + once.starts.join(', ') + ' ms');

  check((await pressAndListen(page, 'Digit1', 'repeat', 1000)).loud, 'the tune is heard again');
  check(!(await pressAndListen(page, 'Digit3', 'stopped', 3500, 400)).loud, 'stopped music stays silent past its repeat time');

  const missing = await pressAndListen(page, 'Digit4', 'missing', 2500, 400);
  const box = await page.evaluate(() => [...document.querySelectorAll('dialog')].some((d) => d.open));
  check(!missing.loud && !box, 'a missing tune gives silence and no box');
  check((await pressAndListen(page, 'Digit1', 'repeat', 1000)).loud, 'the script goes on, and its music plays after a missing tune');
  await page.close();
}

const browser = await launch(nodeModules, work);
const servers = [];
try {
  const padSite = path.join(work, 'pad-site');
  exportSite(quorel, shippedFromSource(quorel, work, padGame, 'pad'), padSite);
  const musicSite = path.join(work, 'music-site');
  const music = shippedFromSource(quorel, work, musicGame, 'music');
  fs.writeFileSync(path.join(music, 'tune.mid'), tune());
  exportSite(quorel, music, musicSite);
  for (const root of [padSite, musicSite]) servers.push(await serve(fs.realpathSync(root)));
  const url = (s) => 'http://127.0.0.1:' + s.address().port + '/';
  await testPads(browser, url(servers[0]));
  await testMusic(browser, url(servers[1]));
} finally {
  await browser.close();
  servers.forEach((s) => s.close());
}
finish();
