// What a game writes, kept in the browser's storage (IndexedDB): one record per
// file, under the key of the game that wrote it. A file reaches the storage when the
// engine commits it (closes it after writing, or renames a new file over it), and the
// engine goes on only once the storage has it; a tab stores only the files it
// committed itself, so it never puts back an older copy of another tab's file.

const DATABASE = 'quorel-saves', STORE = 'files';

const done = (request) => new Promise((resolve, reject) => {
  request.onsuccess = () => resolve(request.result);
  request.onerror = () => reject(request.error);
});

export class SaveStore {
  constructor(db) { this.db = db; }

  // The store, or a rejection naming why the browser refuses one.
  static async open() {
    if (!globalThis.indexedDB) throw new Error('IndexedDB なし');
    const request = indexedDB.open(DATABASE, 1);
    request.onupgradeneeded = () => request.result.createObjectStore(STORE);
    return new SaveStore(await done(request));
  }

  // The game's files as [{name, bytes}].
  async files(game) {
    const tx = this.db.transaction(STORE, 'readonly'), store = tx.objectStore(STORE);
    const range = IDBKeyRange.bound([game, ''], [game, '\uffff']);
    const [keys, values] = await Promise.all([done(store.getAllKeys(range)), done(store.getAll(range))]);
    return keys.map((k, i) => ({ name: k[1], bytes: values[i] }));
  }

  // Puts each {name, bytes} (bytes null: removes the name) in one transaction;
  // resolves when the browser has stored it.
  write(game, changes) {
    return new Promise((resolve, reject) => {
      const tx = this.db.transaction(STORE, 'readwrite', { durability: 'strict' }), store = tx.objectStore(STORE);
      for (const { name, bytes } of changes) {
        if (bytes) store.put(bytes, [game, name]);
        else store.delete([game, name]);
      }
      tx.oncomplete = () => resolve();
      tx.onerror = tx.onabort = () => reject(tx.error || new Error('aborted'));
      if (tx.commit) tx.commit();
    });
  }
}

// The saves an earlier version of the page kept for a game by the name it came by (a
// .zip's name, a folder's address): emscripten's IDBFS, database "/save", a folder of
// its own for each name. [{name, bytes}], none when there are none.
export async function earlierSaves(cameBy) {
  if (!indexedDB.databases || !(await indexedDB.databases()).some((d) => d.name === '/save')) return [];
  const db = await done(indexedDB.open('/save'));
  try {
    if (!db.objectStoreNames.contains('FILE_DATA')) return [];
    let h = 0;
    for (const c of cameBy) h = (h * 31 + c.codePointAt(0)) >>> 0;
    const slug = (cameBy.replace(/\.zip$/i, '').replace(/[^A-Za-z0-9]/g, '_').slice(0, 40) || 'game') + '_' + h.toString(16);
    const prefix = '/save/' + slug + '/', store = db.transaction('FILE_DATA').objectStore('FILE_DATA');
    const range = IDBKeyRange.bound(prefix, prefix + '\uffff');
    const [keys, values] = await Promise.all([done(store.getAllKeys(range)), done(store.getAll(range))]);
    return keys.map((k, i) => ({ name: k.slice(prefix.length), bytes: values[i].contents })).filter((f) => f.bytes);
  } finally {
    db.close();
  }
}

// Watches the engine's file system (emscripten's FS) for files below `folder` that
// are committed: closed after writing, renamed onto, or removed.
export class CommitWatch {
  constructor(FS, folder) {
    this.FS = FS;
    this.prefix = folder.replace(/\/?$/, '/');
    this.pending = new Set();
    const note = (path) => this.note(path);
    const { close, rename, unlink } = FS;
    FS.close = (stream) => {
      const path = stream.path, written = (stream.flags & 3) !== 0;
      const result = close.call(FS, stream);
      if (written) note(path);
      return result;
    };
    FS.rename = (from, to) => { const r = rename.call(FS, from, to); note(from); note(to); return r; };
    FS.unlink = (path) => { const r = unlink.call(FS, path); note(path); return r; };
  }

  // Marks a file committed (an absolute path; one outside the folder is not kept).
  note(path) {
    if (typeof path === 'string' && path.startsWith(this.prefix)) this.pending.add(path.slice(this.prefix.length));
  }

  // The committed files since last asked: [{name, bytes}], bytes null for one gone.
  take() {
    const changes = [];
    for (const name of this.pending) {
      let bytes = null;
      try { bytes = this.FS.readFile(this.prefix + name); } catch (e) { /* removed or renamed away */ }
      changes.push({ name, bytes });
    }
    this.pending.clear();
    return changes;
  }
}

// A game's identity for its saves: its start script's bytes and the names of its
// files, whatever the archive or folder holding them is called.
export function gameKey(files, startName) {
  let h1 = 0xdeadbeef, h2 = 0x41c6ce57;
  const add = (byte) => {
    h1 = Math.imul(h1 ^ byte, 2654435761);
    h2 = Math.imul(h2 ^ byte, 1597334677);
  };
  const start = files.find((f) => f.name === startName);
  if (start) start.bytes.forEach(add);
  const encoder = new TextEncoder();
  for (const name of files.map((f) => f.name).sort()) {
    encoder.encode(name).forEach(add);
    add(0);
  }
  h1 = Math.imul(h1 ^ (h1 >>> 16), 2246822507) ^ Math.imul(h2 ^ (h2 >>> 13), 3266489909);
  h2 = Math.imul(h2 ^ (h2 >>> 16), 2246822507) ^ Math.imul(h1 ^ (h1 >>> 13), 3266489909);
  return 'game-' + (h2 >>> 0).toString(16).padStart(8, '0') + (h1 >>> 0).toString(16).padStart(8, '0');
}
