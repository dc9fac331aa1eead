// The engine's boxes as dialogs in the page: message boxes, input boxes and the file
// dialog over the engine's own file system. While one is open the game's keys rest.

const MARKUP = `
<dialog id="message-box">
  <form method="dialog">
    <h1 class="title"></h1>
    <div class="body"><span class="icon"></span><p class="text"></p></div>
    <div class="buttons"></div>
  </form>
</dialog>
<dialog id="input-box">
  <form method="dialog">
    <h1 class="title">入力</h1>
    <p class="text"></p>
    <input type="text" class="field">
    <div class="buttons"><button value="ok" class="ok">OK</button><button value="cancel" class="cancel">Cancel</button></div>
  </form>
</dialog>
<dialog id="file-box">
  <form method="dialog">
    <h1 class="title"></h1>
    <select class="filter"></select>
    <ul class="files"></ul>
    <input type="text" class="name" placeholder="ファイル名">
    <div class="buttons"><button value="ok" class="ok">OK</button><button value="cancel" class="cancel">Cancel</button></div>
  </form>
</dialog>`;

// Drawn by the page's style sheet (a mark in a coloured disc): no emoji font needed.
const ICONS = { 16: 'stop', 32: 'question', 48: 'warning', 64: 'information' };

// The files below a folder of the engine's file system, as paths relative to it.
export function filesBelow(FS, folder, prefix = '') {
  let names = [];
  try { names = FS.readdir(folder); } catch (e) { return []; }
  const found = [];
  for (const name of names.sort()) {
    if (name === '.' || name === '..') continue;
    const path = folder + name;
    const stat = FS.stat(path);
    if (FS.isDir(stat.mode)) found.push(...filesBelow(FS, path + '/', prefix + name + '/'));
    else found.push(prefix + name);
  }
  return found;
}

function patternTest(patterns) {
  const res = patterns.split(';').map((p) => p.trim()).filter(Boolean).map((p) =>
    new RegExp('^' + p.replace(/[.+^${}()|[\]\\]/g, '\\$&').replace(/\*/g, '.*').replace(/\?/g, '.') + '$', 'i'));
  return (name) => res.some((re) => re.test(name.split('/').pop()));
}

export class Boxes {
  // `input` rests while a box is open; focus goes back to `canvas` after it.
  constructor(input, canvas) {
    this.input = input;
    this.canvas = canvas;
    if (!document.getElementById('message-box')) document.body.insertAdjacentHTML('beforeend', MARKUP);
    this.$ = (id) => document.getElementById(id);
  }

  open(dialog, cancelAllowed) {
    this.input.dialogOpen = true;
    this.input.held.fill(0);
    return new Promise((resolve) => {
      const onCancel = (e) => { if (!cancelAllowed) e.preventDefault(); };
      dialog.addEventListener('cancel', onCancel);
      dialog.addEventListener('close', () => {
        dialog.removeEventListener('cancel', onCancel);
        this.input.dialogOpen = false;
        this.canvas.focus();
        resolve(dialog.returnValue);
      }, { once: true });
      dialog.returnValue = '';
      dialog.showModal();
    });
  }

  messageBox(style, title, text) {
    const box = this.$('message-box');
    box.querySelector('.title').textContent = title;
    box.querySelector('.text').textContent = text;
    box.querySelector('.icon').dataset.icon = ICONS[style & 0x70] || '';
    const buttons = box.querySelector('.buttons');
    const yesNo = (style & 4) !== 0;
    buttons.innerHTML = yesNo ? '<button value="6">Yes</button><button value="7">No</button>'
                              : '<button value="1">OK</button>';
    return this.open(box, !yesNo).then((v) => Number(v) || (yesNo ? 6 : 1));
  }

  inputBox(prompt, initial) {
    const box = this.$('input-box');
    box.querySelector('.text').textContent = prompt;
    const field = box.querySelector('.field');
    field.value = initial;
    const shown = this.open(box, true);
    field.focus();
    field.select();
    return shown.then((v) => (v === 'ok' ? field.value : null));
  }

  fileDialog(FS, save, filter, folder) {
    const box = this.$('file-box');
    box.querySelector('.title').textContent = save ? 'ファイルを保存' : 'ファイルを開く';
    const items = filter.split('|');
    const select = box.querySelector('.filter');
    select.innerHTML = '';
    for (let i = 0; i < items.length; i += 2) {
      const option = document.createElement('option');
      option.textContent = items[i];
      option.value = items[i + 1] || '*';
      select.appendChild(option);
    }
    const base = folder.replace(/\\/g, '/').replace(/\/?$/, '/');
    const all = filesBelow(FS, base);
    const list = box.querySelector('.files'), name = box.querySelector('.name');
    name.value = '';
    const show = () => {
      const test = patternTest(select.value || '*');
      list.innerHTML = '';
      for (const f of all.filter(test)) {
        const li = document.createElement('li');
        li.textContent = f;
        li.onclick = () => { list.querySelectorAll('li').forEach((x) => x.classList.remove('chosen')); li.classList.add('chosen'); name.value = f; };
        li.ondblclick = () => { name.value = f; box.close('ok'); };
        list.appendChild(li);
      }
    };
    select.onchange = show;
    show();
    return this.open(box, true).then((v) => {
      if (v !== 'ok' || !name.value) return '';
      const path = name.value.startsWith('/') ? name.value : base + name.value;
      if (!save && !all.includes(name.value)) return this.messageBox(48, 'ファイルを開く', name.value + '\nファイルが見つかりません。').then(() => '');
      return path;
    });
  }
}
