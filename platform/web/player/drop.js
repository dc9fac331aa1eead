// What was dropped on the page: one .zip, or files and folders as {name, bytes}
// (`folder`: the name of the one folder dropped, whose name starts theirs).

async function entriesOf(entry, prefix, out) {
  if (entry.isFile) {
    const file = await new Promise((res, rej) => entry.file(res, rej));
    out.push({ name: prefix + entry.name, bytes: new Uint8Array(await file.arrayBuffer()) });
  } else if (entry.isDirectory) {
    const reader = entry.createReader();
    for (;;) {
      const batch = await new Promise((res, rej) => reader.readEntries(res, rej));
      if (!batch.length) break;
      for (const child of batch) await entriesOf(child, prefix + entry.name + '/', out);
    }
  }
}

export async function dropped(transfer) {
  const items = [...transfer.items].map((i) => i.webkitGetAsEntry && i.webkitGetAsEntry()).filter(Boolean);
  if (items.length === 1 && items[0].isFile && /\.zip$/i.test(items[0].name)) return { zip: transfer.files[0] };
  const entries = [];
  for (const entry of items) await entriesOf(entry, '', entries);
  return { entries, folder: items.length === 1 && items[0].isDirectory ? items[0].name : '' };
}
