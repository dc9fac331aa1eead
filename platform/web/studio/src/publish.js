// Publishing from the page: the site quorel --export-web writes, as one deflated .zip
// for game sites. The player (fonts as the standard WOFF2 subsets with the whole fonts
// behind them), the game in game/ with its list in game/files.json, index.html naming
// it and its saves key, the install manifest with the game's title and icon, and the
// list the service worker keeps for playing offline, under a version of the site's
// files. With "encipher", the scripts go in as .qrx.
import { crc32, writeDeflatedZip } from '../../player/zip.js';
import { fileBytes, isScript } from './files.js';

// Game sites that take a zip of an HTML5 game take at most this many files.
const ZIP_FILE_LIMIT = 1000;
const utf8 = new TextEncoder();
const attribute = (text) => text.replace(/[&"<]/g, (c) => `&#${c.charCodeAt(0)};`);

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

// The project's own key for its saves: the same every time it is published, so a new
// version of the site finds the players' saves.
const saveKeyOf = (project) => 'site-' + project.id.replace(/-/g, '').slice(0, 16);

// The player's page naming the site's game, its start script and its saves key.
function sitePage(html, project, start) {
  return html
    .replace('<body', `<body data-game="game/" data-start="${attribute(start)}" data-save-key="${saveKeyOf(project)}"`)
    .replace('</head>', '<link rel="preload" href="game/files.json" as="fetch" crossorigin>\n</head>')
    .replace(/<title>[^<]*<\/title>/, `<title>${attribute(project.name)}</title>`);
}

function manifest(title, ownIcon) {
  return JSON.stringify({
    name: title, short_name: title, start_url: './', display: 'fullscreen', background_color: '#000000',
    icons: [{ src: ownIcon ? 'game/icon.png' : 'icon.png', sizes: 'any', type: 'image/png' }],
  }) + '\n';
}

// What the service worker keeps (the whole fonts come when a text needs them), and its
// version stamped into sw.js, which changes with the site's files.
function offlineFiles(files) {
  const listed = files.filter((f) => !/^(sw\.js|offline\.json|fonts\/full\/.*)$/.test(f.name));
  let version = 14695981039346656037n;
  for (const f of listed)
    for (const byte of utf8.encode(f.name + f.bytes.length + ':' + crc32(f.bytes)))
      version = ((version ^ BigInt(byte)) * 1099511628211n) & 0xffffffffffffffffn;
  return { kept: listed.map((f) => f.name).sort(), version: version.toString(16).padStart(16, '0') };
}

// The site's files as [{name, bytes}], index.html at the root.
export async function siteFiles(project, encipher) {
  const [player, game] = await Promise.all([playerFiles(), gameFiles(project, encipher)]);
  const names = Object.keys(game.files).sort();
  const out = player.map((f) => {
    if (f.name === 'index.html') return { name: f.name, bytes: utf8.encode(sitePage(new TextDecoder().decode(f.bytes), project, game.start)) };
    if (f.name === 'manifest.webmanifest') return { name: f.name, bytes: utf8.encode(manifest(project.name, names.includes('icon.png'))) };
    return f;
  });
  for (const name of names) out.push({ name: 'game/' + name, bytes: game.files[name] });
  out.push({ name: 'game/files.json', bytes: utf8.encode(JSON.stringify(names) + '\n') });
  const worker = out.find((f) => f.name === 'sw.js');
  const { kept, version } = offlineFiles(out);
  worker.bytes = utf8.encode(new TextDecoder().decode(worker.bytes).replace(/const VERSION = '[^']*'/, `const VERSION = '${version}'`));
  out.push({ name: 'offline.json', bytes: utf8.encode(JSON.stringify(kept) + '\n') });
  if (out.length > ZIP_FILE_LIMIT)
    throw new Error(`サイトのファイルが ${out.length} 個あり、ゲームサイトが受け付ける ${ZIP_FILE_LIMIT} 個を超えています`);
  return out;
}

// The site as a .zip Blob.
export async function siteZip(project, encipher) {
  return writeDeflatedZip(await siteFiles(project, encipher));
}
