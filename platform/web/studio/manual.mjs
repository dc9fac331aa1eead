// Renders docs/manual.md for the studio at build time: manual.html (the whole manual,
// its headings carrying the anchors the manual's own links use) and commands.json
// (each command word's section anchor, for F1).
// usage: node manual.mjs MANUAL.md OUT_FOLDER
import { readFileSync, writeFileSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { Marked } from 'marked';

const [source, out] = process.argv.slice(2);
const text = readFileSync(source, 'utf8').replace(/<!--[\s\S]*?-->\n?/g, '');

// GitHub's heading anchors: lower case, punctuation dropped, blanks as "-".
export function anchorOf(heading) {
  return heading.toLowerCase().replace(/<[^>]+>/g, '').replace(/[^\p{L}\p{N}\- _]/gu, '').replace(/ /g, '-');
}

const marked = new Marked({
  renderer: {
    heading({ tokens, depth, text: raw }) {
      return `<h${depth} id="${anchorOf(raw)}">${this.parser.parseInline(tokens)}</h${depth}>\n`;
    },
  },
});

// A command's section starts at its "### /word" heading.
const commands = {};
for (const [, word] of text.matchAll(/^### (\/[a-z]+)$/gm)) commands[word] = anchorOf(word);
if (Object.keys(commands).length < 10) throw new Error(source + ': no command sections found');

mkdirSync(out, { recursive: true });
writeFileSync(join(out, 'manual.html'), marked.parse(text));
writeFileSync(join(out, 'commands.json'), JSON.stringify(commands));
