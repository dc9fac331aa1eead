// Projects kept in the browser's storage (IndexedDB): a project is a game folder,
// {id, name, start, files: {NAME: {text} | {bytes}}, rev, updated}. Every save names
// the revision it was made from; a save over a revision written meanwhile (by another
// tab) is refused, so nothing is overwritten silently.

const DB = 'quorel-studio', STORE = 'projects';
export class StorageRefused extends Error {}
export class ChangedElsewhere extends Error {}

let opened = null;
function db() {
  if (!opened) {
    opened = new Promise((resolve, reject) => {
      if (!self.indexedDB) return reject(new StorageRefused('IndexedDB なし'));
      const request = indexedDB.open(DB, 1);
      request.onupgradeneeded = () => request.result.createObjectStore(STORE, { keyPath: 'id' });
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(new StorageRefused(String(request.error)));
    });
    opened.catch(() => { opened = null; });
  }
  return opened;
}

function done(request) {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

const tabs = self.BroadcastChannel ? new BroadcastChannel(DB) : null;
// `listener({id, rev})` hears of every save made by another tab.
export function onSavedElsewhere(listener) {
  if (tabs) tabs.onmessage = (e) => listener(e.data);
}

export function newProject(name, files, start) {
  return { id: crypto.randomUUID(), name, start, files, rev: 0, updated: Date.now() };
}

export async function listProjects() {
  const store = (await db()).transaction(STORE).objectStore(STORE);
  const all = await done(store.getAll());
  return all.map(({ id, name, updated }) => ({ id, name, updated })).sort((a, b) => b.updated - a.updated);
}

export async function loadProject(id) {
  return done((await db()).transaction(STORE).objectStore(STORE).get(id));
}

// Saves `project` over the revision it was loaded or last saved at, and moves it on.
// `force` writes over whatever is stored.
export async function saveProject(project, force = false) {
  const tx = (await db()).transaction(STORE, 'readwrite');
  const store = tx.objectStore(STORE);
  const stored = await done(store.get(project.id));
  if (stored && stored.rev !== project.rev && !force) {
    tx.abort();
    throw new ChangedElsewhere(project.name);
  }
  const record = { ...project, rev: (stored ? stored.rev : project.rev) + 1, updated: Date.now() };
  store.put(record);
  await new Promise((resolve, reject) => {
    tx.oncomplete = resolve;
    tx.onabort = tx.onerror = () => {
      const quota = tx.error && tx.error.name === 'QuotaExceededError';
      reject(quota ? new StorageRefused('quota') : tx.error);
    };
  });
  project.rev = record.rev;
  project.updated = record.updated;
  if (tabs) tabs.postMessage({ id: project.id, rev: project.rev });
  return project;
}

export async function deleteProject(id) {
  const tx = (await db()).transaction(STORE, 'readwrite');
  tx.objectStore(STORE).delete(id);
  return new Promise((resolve) => { tx.oncomplete = resolve; });
}
