// A project's files: scripts kept as text for the editor, everything else (pictures,
// music, sounds, enciphered .qrx) as bytes.

export const isScript = (name) => /\.(qrs|txt)$/i.test(name);
export const isRunnable = (name) => /\.(qrs|qrx|txt)$/i.test(name);

// A script's bytes as text: UTF-8 when they are, else code page 932 (Shift-JIS), the
// form of scripts written on Windows.
export function scriptText(bytes) {
  let text;
  try { text = new TextDecoder('utf-8', { fatal: true }).decode(bytes); }
  catch (e) { text = new TextDecoder('shift_jis').decode(bytes); }
  return text.replace(/^\uFEFF/, '').replace(/\r\n?/g, '\n');
}

// A script as quorel reads it anywhere: UTF-8 with the byte-order mark (so that a script
// all in ASCII is not taken for code page 932) and CR LF line ends.
export function scriptBytes(text) {
  return new TextEncoder().encode('\uFEFF' + text.replace(/\r?\n/g, '\r\n'));
}

export function fileBytes(file) {
  return file.bytes || scriptBytes(file.text);
}

// Files read from a zip or folder as {name, bytes}: the project's files (a game packed
// with a folder around it loses that folder) and its start script.
export function projectFiles(entries) {
  const runnable = entries.filter((e) => isRunnable(e.name));
  if (!runnable.length) throw new Error('スクリプト (.qrs / .qrx) がありません。');
  const depth = (e) => e.name.split('/').length;
  const start = runnable.filter((e) => /(^|\/)start\.(qrx|qrs)$/i.test(e.name)).sort((a, b) => depth(a) - depth(b))[0]
             || runnable.sort((a, b) => depth(a) - depth(b))[0];
  const top = start.name.slice(0, start.name.lastIndexOf('/') + 1);
  const files = {};
  for (const e of entries) {
    if (!e.name.startsWith(top)) continue;
    const name = e.name.slice(top.length);
    files[name] = isScript(name) ? { text: scriptText(e.bytes) } : { bytes: e.bytes };
  }
  return { files, start: start.name.slice(top.length) };
}

export function fileSize(file) {
  return file.bytes ? file.bytes.length : new TextEncoder().encode(file.text).length;
}
