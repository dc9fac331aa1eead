// Where a game's files come from and where it starts: the start script among its
// files, and the folders a site serves with their list (files.json).

export class GameError extends Error {}

const depth = (name) => name.split('/').length;
const folderOf = (name) => name.slice(0, name.lastIndexOf('/') + 1);

// The game's start: {top, script}, `top` the folder its files are in ("" or ending in
// "/") and `script` the start script's name there: start.qrx, else start.qrs, in any
// letter case, in the shallowest folder that has one (`preferred`: a name the site
// gives instead).
export function startOf(files, preferred) {
  if (preferred && files.some((f) => f.name === preferred)) return { top: '', script: preferred };
  for (const wanted of [/(^|\/)start\.qrx$/i, /(^|\/)start\.qrs$/i]) {
    const found = files.filter((f) => wanted.test(f.name)).sort((a, b) => depth(a.name) - depth(b.name));
    if (!found.length) continue;
    const shallowest = found.filter((f) => depth(f.name) === depth(found[0].name));
    if (new Set(shallowest.map((f) => folderOf(f.name))).size > 1)
      throw new GameError('開始スクリプトが二つのフォルダにあります: ' + shallowest.map((f) => f.name).join(', '));
    const name = shallowest[0].name;
    return { top: folderOf(name), script: name.slice(folderOf(name).length) };
  }
  throw new GameError('開始スクリプト (start.qrx か start.qrs) がありません。');
}

// Whether the address names a .zip (whatever its query or fragment).
export function namesZip(address) {
  return /\.zip$/i.test(new URL(address, location.href).pathname);
}

async function fetched(url) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(url + ': ' + response.status + ' ' + response.statusText);
  return response;
}

// The bytes of a .zip the address names, `onProgress(fraction)` told as they come.
export async function zipAt(address, onProgress) {
  const response = await fetched(address);
  const total = Number(response.headers.get('Content-Length')) || 0;
  if (!total || !response.body) return new Uint8Array(await response.arrayBuffer());
  const parts = [];
  let got = 0;
  for (const reader = response.body.getReader(); ;) {
    const { done, value } = await reader.read();
    if (done) break;
    parts.push(value);
    got += value.length;
    onProgress(got / total);
  }
  const bytes = new Uint8Array(got);
  let at = 0;
  for (const p of parts) { bytes.set(p, at); at += p.length; }
  return bytes;
}

// The files of a folder a site serves, as files.json lists them (a name ending in
// "/" a folder).
export async function folderAt(base, onProgress) {
  const names = await (await fetched(base + 'files.json')).json();
  let done = 0;
  return Promise.all(names.map(async (n) => {
    if (n.endsWith('/')) return { name: n, bytes: new Uint8Array(0) };
    const r = await fetched(base + n.split('/').map(encodeURIComponent).join('/'));
    const bytes = new Uint8Array(await r.arrayBuffer());
    onProgress(++done / names.length);
    return { name: n, bytes };
  }));
}
