// Keys, mouse buttons, the mouse position and gamepads as the engine asks for them:
// Windows virtual-key numbers, each with "held" and "pressed since last asked".
// Keys are heard on `keyTarget` (the window for the player, the screen in the studio).

const SIDE_KEYS = { ShiftLeft: 160, ShiftRight: 161, ControlLeft: 162, ControlRight: 163, AltLeft: 164, AltRight: 165 };
const BROWSER_KEYS = new Set(['F5', 'F11', 'F12']);
const BUTTON_KEYS = [1, 4, 2, 5, 6];  // left, middle, right, back, forward
// The desktop's gamepad keys: D-pad and left stick the arrows, A and Start Enter,
// B and Back Escape, X Space, Y the Z key.
const PAD_BUTTONS = { 0: 13, 9: 13, 1: 27, 8: 27, 2: 32, 3: 90, 12: 38, 13: 40, 14: 37, 15: 39 };
const DEAD_ZONE = 0.5;

// A browser's keyCode is the Windows virtual-key number of the key.
function keysOf(event) {
  const keys = [];
  if (event.keyCode > 0 && event.keyCode < 256) keys.push(event.keyCode);
  if (SIDE_KEYS[event.code]) keys.push(SIDE_KEYS[event.code]);
  return keys;
}

export class Input {
  // `playing()` tells whether a game runs, whose keys the browser must not act on.
  constructor(canvas, keyTarget, playing) {
    this.canvas = canvas;
    this.held = new Uint8Array(256);
    this.pressedSince = new Uint8Array(256);
    this.padHeld = new Uint8Array(256);
    this.dialogOpen = false;
    this.mouseAt = null;
    this.padsReadAt = -1;
    keyTarget.addEventListener('keydown', (e) => {
      if (this.dialogOpen) return;
      keysOf(e).forEach((k) => this.mark(k, true));
      if (playing() && !BROWSER_KEYS.has(e.key) && !e.ctrlKey && !e.metaKey) e.preventDefault();
    });
    keyTarget.addEventListener('keyup', (e) => { keysOf(e).forEach((k) => this.mark(k, false)); });
    keyTarget.addEventListener('blur', () => this.held.fill(0));
    addEventListener('blur', () => this.held.fill(0));
    // A touch or a press of the mouse moves the mouse there and presses the button;
    // a drag keeps moving it until the finger or button lifts, wherever it goes.
    canvas.addEventListener('pointerdown', (e) => {
      this.mouseAt = this.pixelAt(e);
      if (BUTTON_KEYS[e.button]) this.mark(BUTTON_KEYS[e.button], true);
      canvas.setPointerCapture?.(e.pointerId);
      canvas.focus();
      if (e.pointerType !== 'mouse') e.preventDefault();
    });
    const lift = (e) => { if (BUTTON_KEYS[e.button]) this.mark(BUTTON_KEYS[e.button], false); };
    addEventListener('pointerup', lift);
    addEventListener('pointercancel', () => this.mark(1, false));
    canvas.addEventListener('contextmenu', (e) => e.preventDefault());
    canvas.addEventListener('pointermove', (e) => { this.mouseAt = this.pixelAt(e); });
  }

  // The page pixel under the pointer, within the page (as the desktop, at most its
  // width and height less one).
  pixelAt(e) {
    const c = this.canvas, r = c.getBoundingClientRect();
    const x = Math.floor((e.clientX - r.left) * c.width / r.width);
    const y = Math.floor((e.clientY - r.top) * c.height / r.height);
    return [Math.min(Math.max(x, 0), c.width - 1), Math.min(Math.max(y, 0), c.height - 1)];
  }

  mark(key, down) {
    this.held[key] = down ? 1 : 0;
    if (down) this.pressedSince[key] = 1;
  }

  pollPads() {
    const now = performance.now();
    if (now - this.padsReadAt < 1 || !navigator.getGamepads) return;
    this.padsReadAt = now;
    const nowHeld = new Uint8Array(256);
    for (const pad of navigator.getGamepads()) {
      if (!pad || pad.mapping !== 'standard') continue;
      for (const [button, key] of Object.entries(PAD_BUTTONS))
        if (pad.buttons[button] && pad.buttons[button].pressed) nowHeld[key] = 1;
      const [x, y] = pad.axes;
      if (x <= -DEAD_ZONE) nowHeld[37] = 1;
      if (x >= DEAD_ZONE) nowHeld[39] = 1;
      if (y <= -DEAD_ZONE) nowHeld[38] = 1;
      if (y >= DEAD_ZONE) nowHeld[40] = 1;
    }
    for (let k = 0; k < 256; ++k) {
      if (nowHeld[k] && !this.padHeld[k]) this.pressedSince[k] = 1;
      this.padHeld[k] = nowHeld[k];
    }
  }

  keyState(key) {
    if (this.dialogOpen) return 0;
    this.pollPads();
    const word = ((this.held[key] || this.padHeld[key]) ? 0x8000 : 0) | (this.pressedSince[key] ? 1 : 0);
    this.pressedSince[key] = 0;
    return word;
  }

  takeMouse() {
    const m = this.mouseAt;
    this.mouseAt = null;
    return m;
  }
}
