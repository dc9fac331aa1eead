// Share links: a project's scripts and small files in the address's fragment,
// deflated (deflate-raw) and in base64url, so that no server holds them.
// "#share=" + base64url(deflate-raw(JSON {name, start, files: {NAME: text | {b64}}})).

export const SMALL_FILE = 8192;       // bytes: larger pictures and sounds stay out of links
export const LINK_WARNING = 2000;     // characters: chat programs cut links about here
const PREFIX = '#share=';

export class ShareLinkError extends Error {}

function toBase64url(bytes) {
  let s = '';
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(s).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}
function fromBase64url(text) {
  const s = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  return Uint8Array.from(s, (c) => c.charCodeAt(0));
}

async function through(bytes, stream) {
  return new Uint8Array(await new Response(new Blob([bytes]).stream().pipeThrough(stream)).arrayBuffer());
}

// The files a link cannot hold: none of them larger than SMALL_FILE bytes.
export function tooLarge(project) {
  return Object.entries(project.files).filter(([, f]) => f.bytes && f.bytes.length > SMALL_FILE).map(([n]) => n);
}

export async function shareLink(project, base) {
  const files = {};
  for (const [name, f] of Object.entries(project.files))
    files[name] = f.bytes ? { b64: toBase64url(f.bytes) } : f.text;
  const json = new TextEncoder().encode(JSON.stringify({ name: project.name, start: project.start, files }));
  return base + PREFIX + toBase64url(await through(json, new CompressionStream('deflate-raw')));
}

export const isShareLink = (hash) => hash.startsWith(PREFIX);

// The project a link holds; a ShareLinkError says what is wrong with a link cut short
// or changed.
export async function openShareLink(hash) {
  let json;
  try {
    json = new TextDecoder('utf-8', { fatal: true }).decode(
      await through(fromBase64url(hash.slice(PREFIX.length)), new DecompressionStream('deflate-raw')));
  } catch (e) {
    throw new ShareLinkError('このリンクは途中で切れているか、書き換えられています。送った人に、リンク全体をもう一度送ってもらってください。');
  }
  let data;
  try { data = JSON.parse(json); } catch (e) { data = null; }
  if (!data || typeof data.files !== 'object' || typeof data.start !== 'string' || !(data.start in data.files))
    throw new ShareLinkError('このリンクのプロジェクトは読めません。');
  const files = {};
  for (const [name, f] of Object.entries(data.files))
    files[name] = typeof f === 'string' ? { text: f } : { bytes: fromBase64url(f.b64) };
  return { name: String(data.name || 'shared'), start: data.start, files };
}
