// Bundles the studio's page script and its language worker with esbuild, states the
// page script's size gzipped (and fails above the limit), and lists the player's files
// for publishing from the page.
// usage: node build.mjs PLAYER_FOLDER   (writes PLAYER_FOLDER/studio/)
import { build } from 'esbuild';
import { readFileSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

const LIMIT = 150 * 1024;
const here = dirname(fileURLToPath(import.meta.url));
const player = process.argv[2], out = join(player, 'studio');
const common = { bundle: true, minify: true, legalComments: 'none', target: 'es2022', logLevel: 'warning' };
// The page's hover texts are small: a small renderer stands in for marked.
await build({ ...common, entryPoints: [join(here, 'src/main.js')], outfile: join(out, 'studio.js'), format: 'esm',
  external: ['spessasynth_lib', 'spessasynth_core', 'stb-vorbis'], alias: { marked: join(here, 'src/markdown.js') } });
await build({ ...common, entryPoints: [join(here, 'src/worker.js')], outfile: join(out, 'worker.js'), format: 'iife' });

const size = gzipSync(readFileSync(join(out, 'studio.js')), { level: 9 }).length;
console.log(`studio.js: ${size} bytes gzipped (limit ${LIMIT})`);
if (size > LIMIT) throw new Error('studio.js is larger than ' + LIMIT + ' bytes gzipped');

// The files of the player, which a published site holds: all but the studio's.
function below(folder) {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    return statSync(path).isDirectory() ? below(path) : [relative(player, path)];
  });
}
const names = below(player).filter((n) => !/^studio(\/|\.html$)/.test(n) && !n.startsWith('.')).sort();
writeFileSync(join(out, 'player-files.json'), JSON.stringify(names));
