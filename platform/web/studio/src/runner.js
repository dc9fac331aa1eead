// Runs a project in a fresh engine in the page, built on the player's screen, keys,
// boxes, glyphs and sound. The engine gives the browser a turn at least every 40 ms;
// Stop leaves the old engine waiting for a turn that never comes, so an endless loop
// ends at once. The transcript and the trace come through devices of the engine's file
// system, line by line.
/* global createQuorel */
import { Screen } from '../../player/screen.js';
import { Input } from '../../player/input.js';
import { Boxes } from '../../player/boxes.js';
import { Glyphs } from '../../player/glyphs.js';
import { Sound } from '../../player/sound.js';
import { TouchKeys } from '../../player/touch_keys.js';
import { fileBytes } from './files.js';

const GAME = '/game/';
const never = () => new Promise(() => {});

// A device of the engine's file system that hands each line written to it to `onLine`.
function lineDevice(FS, name, onLine) {
  let bytes = [];
  const decoder = new TextDecoder();
  FS.createDevice('/dev', name, null, (byte) => {
    if (byte === 10) { onLine(decoder.decode(new Uint8Array(bytes))); bytes = []; }
    else bytes.push(byte);
  });
  return '/dev/' + name;
}

export class Runner {
  // `page`: {canvas, screenBox, pad, buttons, note(text), onTranscript(line), onTrace(line), onError(line),
  // onEnded(status), setCaption(text)}.
  constructor(page) {
    this.page = page;
    this.view = new Screen(page.canvas, page.screenBox);
    new ResizeObserver(() => this.view.fit()).observe(page.screenBox);
    this.input = new Input(page.canvas, page.canvas, () => this.session !== null);
    this.touchKeys = new TouchKeys(page.pad, page.buttons, this.input);
    this.boxes = new Boxes(this.input, page.canvas);
    this.glyphs = new Glyphs('', (family) => page.note('フォント ' + family + ' を読み込めませんでした。'));
    this.session = null;
    this.compiled = null;  // the engine's WebAssembly module, compiled once
  }

  engineModule() {
    if (!this.compiled) this.compiled = WebAssembly.compileStreaming(fetch('quorel.wasm'));
    return this.compiled;
  }

  stop() {
    const s = this.session;
    if (!s) return;
    s.ended = true;
    s.sound.stopMusic();
    this.session = null;
  }

  get running() { return this.session !== null; }

  // Runs `project` from its start script; `trace` asks for the trace too.
  async run(project, { trace = false } = {}) {
    this.stop();
    this.view.firstFrameAt = 0;
    const page = this.page;
    const me = { ended: false, sound: new Sound(() => page.note('音はクリックかキーを押したときに始まります。'), () => {}) };
    this.session = me;
    const live = (f) => (...a) => (me.ended ? never() : f(...a));
    const ui = {
      setCaption: (t) => page.setCaption(t),
      errorLine: () => {},
      messageBox: live((...a) => this.boxes.messageBox(...a)),
      inputBox: live((...a) => this.boxes.inputBox(...a)),
      fileDialog: live((...a) => this.boxes.fileDialog(me.module.FS, ...a)),
      turn: live((ms) => new Promise((r) => setTimeout(r, ms))),
      keyState: (k) => this.input.keyState(k),
      takeMouse: () => this.input.takeMouse(),
      present: (pointer, w, h) => { if (!me.ended) this.view.present(me.module.HEAPU8, pointer, w, h); },
      fontReady: (f, c) => this.glyphs.fontReady(f, c), loadFont: (f, c) => this.glyphs.loadFont(f, c),
      fontMetrics: (...a) => this.glyphs.fontMetrics(...a), glyph: (...a) => this.glyphs.glyph(...a),
      sound: me.sound,
      gameEnded: (status) => { if (!me.ended) { this.session = null; page.onEnded(status); } },
    };
    const wasm = await this.engineModule();
    const module = await createQuorel({
      quorelUi: ui,
      instantiateWasm: (imports, done) => {
        WebAssembly.instantiate(wasm, imports).then((instance) => done(instance, wasm));
        return {};
      },
      print: (line) => { if (!me.ended) page.onTranscript(line); },
      printErr: (line) => { if (!me.ended) page.onError(line); },
    });
    if (me.ended) return;
    me.module = module;
    const FS = module.FS;
    for (const [name, file] of Object.entries(project.files)) {
      const path = GAME + name;
      FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
      FS.writeFile(path, fileBytes(file));
    }
    FS.mkdirTree('/save');
    const args = [GAME, '/save', '--encoding', 'utf-8', '--transcript', lineDevice(FS, 'transcript', (l) => { if (!me.ended) page.onTranscript(l); })];
    if (trace) args.push('--trace', lineDevice(FS, 'trace', (l) => { if (!me.ended) page.onTrace(l); }));
    await this.glyphs.loadFont('IPAPGothic');
    if (me.ended) return;
    this.view.fit();
    page.canvas.focus();
    module.callMain([...args, GAME + project.start]);
  }
}
