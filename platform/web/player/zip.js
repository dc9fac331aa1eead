// Reading and writing .zip archives: the game folders players open, the saved files
// they download and the sites the studio publishes. Stored and deflated entries. A
// name marked as UTF-8 is UTF-8; the other names are UTF-8 when every one of them is
// valid UTF-8 (as zip tools on Linux and macOS write them; code page 932 names almost
// never are), else code page 932, as Windows wrote them: decided for the whole archive.

export class ZipError extends Error {}

const le16 = (v, o) => v.getUint16(o, true);
const le32 = (v, o) => v.getUint32(o, true);

async function inflateRaw(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

const UTF8_FLAG = 0x800;
const strictUtf8 = new TextDecoder('utf-8', { fatal: true });
function isUtf8(bytes) {
  try { strictUtf8.decode(bytes); return true; } catch (e) { return false; }
}

// The central directory's records: {flags, method, packedSize, size, local, rawName}.
function tableOf(data, view) {
  let end = -1;
  for (let i = data.length - 22; i >= Math.max(0, data.length - 22 - 65535); --i) {
    if (le32(view, i) === 0x06054b50) { end = i; break; }
  }
  if (end < 0) throw new ZipError('not a .zip archive, or a damaged one');
  const count = le16(view, end + 10);
  let at = le32(view, end + 16);
  const records = [];
  for (let n = 0; n < count; ++n) {
    if (at + 46 > data.length || le32(view, at) !== 0x02014b50) throw new ZipError('the archive\'s table is damaged');
    const nameLength = le16(view, at + 28);
    records.push({
      flags: le16(view, at + 8), method: le16(view, at + 10),
      packedSize: le32(view, at + 20), size: le32(view, at + 24), local: le32(view, at + 42),
      rawName: data.subarray(at + 46, at + 46 + nameLength),
    });
    at += 46 + nameLength + le16(view, at + 30) + le16(view, at + 32);
  }
  return records;
}

// The names of the records, decoded as the archive as a whole calls for.
export function zipNames(records, decodeCp932) {
  const utf8 = new TextDecoder();
  const allUtf8 = records.every((r) => (r.flags & UTF8_FLAG) || isUtf8(r.rawName));
  return records.map((r) => ((r.flags & UTF8_FLAG) || allUtf8 ? utf8.decode(r.rawName) : decodeCp932(r.rawName)));
}

// The entries of an archive as {name, bytes}; `decodeCp932(bytes)` turns a code page
// 932 name into text. Folders are left out, or with `keepFolders` kept as names
// ending in "/" with no bytes.
export async function readZip(buffer, decodeCp932, keepFolders = false) {
  const data = new Uint8Array(buffer);
  const view = new DataView(data.buffer, data.byteOffset, data.byteLength);
  const records = tableOf(data, view);
  const names = zipNames(records, decodeCp932);
  const entries = [];
  for (let n = 0; n < records.length; ++n) {
    const { flags, method, packedSize, size, local } = records[n], name = names[n];
    if (name.endsWith('/') || name.endsWith('\\')) {
      if (keepFolders) entries.push({ name: name.replace(/\\/g, '/'), bytes: new Uint8Array(0) });
      continue;
    }
    if (flags & 1) throw new ZipError(name + ': enciphered entries cannot be read');
    if (local + 30 > data.length || le32(view, local) !== 0x04034b50) throw new ZipError(name + ': entry damaged');
    const start = local + 30 + le16(view, local + 26) + le16(view, local + 28);
    if (start + packedSize > data.length) throw new ZipError(name + ': entry cut short');
    const packed = data.subarray(start, start + packedSize);
    let bytes;
    if (method === 0) bytes = packed.slice();
    else if (method === 8) {
      try { bytes = await inflateRaw(packed); } catch (e) { throw new ZipError(name + ': entry damaged'); }
    } else throw new ZipError(name + ': compression method ' + method + ' is not supported');
    if (bytes.length !== size) throw new ZipError(name + ': entry damaged');
    entries.push({ name: name.replace(/\\/g, '/'), bytes });
  }
  return entries;
}

const crcTable = (() => {
  const t = new Uint32Array(256);
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    t[n] = c >>> 0;
  }
  return t;
})();

export function crc32(bytes) {
  let c = 0xffffffff;
  for (let i = 0; i < bytes.length; ++i) c = crcTable[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// An archive from [{name, bytes, packed, method}], names in UTF-8: `packed` is what is
// stored of `bytes` by `method` (0 stored, 8 deflated).
function archiveOf(entries) {
  const parts = [], central = [];
  let offset = 0;
  const encoder = new TextEncoder();
  for (const f of entries) {
    const name = encoder.encode(f.name), crc = crc32(f.bytes);
    const local = new DataView(new ArrayBuffer(30));
    local.setUint32(0, 0x04034b50, true); local.setUint16(4, 20, true); local.setUint16(6, 0x800, true);
    local.setUint16(8, f.method, true);
    local.setUint32(14, crc, true); local.setUint32(18, f.packed.length, true); local.setUint32(22, f.bytes.length, true);
    local.setUint16(26, name.length, true);
    const dir = new DataView(new ArrayBuffer(46));
    dir.setUint32(0, 0x02014b50, true); dir.setUint16(4, 20, true); dir.setUint16(6, 20, true);
    dir.setUint16(8, 0x800, true); dir.setUint16(10, f.method, true); dir.setUint32(16, crc, true);
    dir.setUint32(20, f.packed.length, true);
    dir.setUint32(24, f.bytes.length, true); dir.setUint16(28, name.length, true); dir.setUint32(42, offset, true);
    parts.push(new Uint8Array(local.buffer), name, f.packed);
    central.push(new Uint8Array(dir.buffer), name);
    offset += 30 + name.length + f.packed.length;
  }
  const size = central.reduce((s, p) => s + p.length, 0);
  const end = new DataView(new ArrayBuffer(22));
  end.setUint32(0, 0x06054b50, true); end.setUint16(8, entries.length, true); end.setUint16(10, entries.length, true);
  end.setUint32(12, size, true); end.setUint32(16, offset, true);
  return new Blob([...parts, ...central, new Uint8Array(end.buffer)], { type: 'application/zip' });
}

// An archive of stored entries, names in UTF-8, from [{name, bytes}].
export function writeZip(files) {
  return archiveOf(files.map((f) => ({ ...f, packed: f.bytes, method: 0 })));
}

async function deflateRaw(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate-raw'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// The same, each entry deflated where that makes it smaller.
export async function writeDeflatedZip(files) {
  const entries = await Promise.all(files.map(async (f) => {
    const packed = await deflateRaw(f.bytes);
    return packed.length < f.bytes.length ? { ...f, packed, method: 8 } : { ...f, packed: f.bytes, method: 0 };
  }));
  return archiveOf(entries);
}
