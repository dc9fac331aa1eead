// Publishing from the page: the site quorel --export-web writes (the player, the game
// in game/ with its list in game/files.json, index.html naming it), as one .zip for
// game sites; with "encipher", the scripts go in as .qrx.
import { writeZip } from '../../player/zip.js';
import { fileBytes, isScript } from './files.js';

// The player's files, as the build listed them in studio/player-files.json.
async function playerFiles() {
  const names = await (await fetch('studio/player-files.json')).json();
  return Promise.all(names.map(async (name) => {
    const r = await fetch(name);
    if (!r.ok) throw new Error(name + ': ' + r.status);
    return { name, bytes: new Uint8Array(await r.arrayBuffer()) };
  }));
}

// The game's files as they go on the site; `encipher(scripts)` makes the .qrx forms.
async function gameFiles(project, encipher) {
  const files = {};
  for (const [name, f] of Object.entries(project.files)) files[name] = fileBytes(f);
  let start = project.start;
  if (encipher) {
    const scripts = Object.fromEntries(Object.entries(project.files).filter(([n]) => isScript(n)).map(([n, f]) => [n, f.text]));
    const enciphered = await encipher(scripts);
    for (const name of Object.keys(scripts)) delete files[name];
    Object.assign(files, enciphered);
    start = start.replace(/\.[^./]*$/, '') + '.qrx';
  }
  return { files, start };
}

// The site as a .zip Blob.
export async function siteZip(project, encipher) {
  const [player, game] = await Promise.all([playerFiles(), gameFiles(project, encipher)]);
  const out = [];
  for (const f of player) {
    if (f.name !== 'index.html') { out.push(f); continue; }
    // The page names its game, and the start script when it is not start.qrx.
    const start = /^start\.qrx$/i.test(game.start) ? '' : ` data-start="${game.start.replace(/[&"<]/g, (c) => `&#${c.charCodeAt(0)};`)}"`;
    const html = new TextDecoder().decode(f.bytes).replace('<body>', `<body data-game="game/"${start}>`);
    out.push({ name: f.name, bytes: new TextEncoder().encode(html) });
  }
  const names = Object.keys(game.files).sort();
  for (const name of names) out.push({ name: 'game/' + name, bytes: game.files[name] });
  out.push({ name: 'game/files.json', bytes: new TextEncoder().encode(JSON.stringify(names) + '\n') });
  return writeZip(out);
}
