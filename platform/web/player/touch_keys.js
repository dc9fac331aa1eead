// Keys on the screen for touch: a direction pad, Enter, Esc, Space and the keys a
// game declares. Each is a button named as the browser's keyboard events name the
// key (ArrowLeft, Enter, Escape, Space, KeyZ...) and acts as that key: held while a
// finger (or the mouse) is on it, several at once.

const ARROWS = [['ArrowUp', '↑'], ['ArrowLeft', '←'], ['ArrowRight', '→'], ['ArrowDown', '↓']];
const BASIC = ['Enter', 'Escape', 'Space'];
const LABELS = { Enter: 'Enter', Escape: 'Esc', Space: 'Space', Tab: 'Tab', Backspace: 'BS',
                 ShiftLeft: 'Shift', ControlLeft: 'Ctrl', AltLeft: 'Alt' };
const NAMED = { ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39, ArrowDown: 40, Enter: 13, Escape: 27, Space: 32,
                Tab: 9, Backspace: 8, ShiftLeft: [16, 160], ControlLeft: [17, 162], AltLeft: [18, 164] };

// The virtual-key numbers a key's name stands for; none for a name not known.
export function keysNamed(name) {
  if (NAMED[name] !== undefined) return [].concat(NAMED[name]);
  let m = /^Key([A-Z])$/.exec(name);
  if (m) return [m[1].charCodeAt(0)];
  m = /^Digit([0-9])$/.exec(name);
  if (m) return [48 + Number(m[1])];
  m = /^F([1-9]|1[0-2])$/.exec(name);
  if (m) return [111 + Number(m[1])];
  return [];
}

// The game's own keys from a list such as "KeyZ,KeyX" (names not known are left out).
export function declaredKeys(list) {
  return (list || '').split(/[\s,]+/).filter((n) => n && keysNamed(n).length && !BASIC.includes(n) &&
                                                       !ARROWS.some(([a]) => a === n));
}

export class TouchKeys {
  // `pad` and `buttons`: the two elements the keys go in; `input`: what the keys press.
  constructor(pad, buttons, input) {
    this.pad = pad;
    this.buttons = buttons;
    this.input = input;
    for (const [name, label] of ARROWS) pad.appendChild(this.key(name, label));
    this.setGameKeys([]);
  }

  key(name, label) {
    const b = document.createElement('button');
    b.type = 'button';
    b.className = 'key';
    b.dataset.key = name;
    b.setAttribute('aria-label', name);
    b.textContent = label;
    const keys = keysNamed(name), pointers = new Set();
    const press = (e) => {
      e.preventDefault();
      pointers.add(e.pointerId);
      b.classList.add('held');
      keys.forEach((k) => this.input.mark(k, true));
    };
    const release = (e) => {
      if (!pointers.delete(e.pointerId) || pointers.size) return;
      b.classList.remove('held');
      keys.forEach((k) => this.input.mark(k, false));
    };
    b.addEventListener('pointerdown', press);
    for (const ended of ['pointerup', 'pointercancel', 'pointerleave']) b.addEventListener(ended, release);
    b.addEventListener('contextmenu', (e) => e.preventDefault());
    return b;
  }

  // Enter, Esc, Space and the game's own keys.
  setGameKeys(names) {
    this.buttons.replaceChildren(...[...BASIC, ...declaredKeys(names.join(','))].map((n) =>
      this.key(n, LABELS[n] || n.replace(/^(Key|Digit)/, ''))));
  }
}
