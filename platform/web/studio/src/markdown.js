// A small Markdown renderer for hover texts, standing in for the `marked` package in
// the page's bundle (the manual itself is rendered with marked at build time):
// paragraphs, fenced code, tables, lists, inline code, bold, italics and links.

const escape = (s) => s.replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' })[c]);

function inline(text) {
  return text.split(/(`[^`]*`)/).map((part) => {
    if (/^`[^`]*`$/.test(part)) return '<code>' + escape(part.slice(1, -1)) + '</code>';
    return escape(part)
      .replace(/\*\*([^*]+)\*\*/g, '<strong>$1</strong>')
      .replace(/(^|[^*])\*([^*\s][^*]*)\*/g, '$1<em>$2</em>')
      .replace(/\[([^\]]+)\]\(([^)\s]+)\)/g, '<a href="$2">$1</a>');
  }).join('');
}

const cells = (row) => row.replace(/^\s*\||\|\s*$/g, '').split('|').map((c) => inline(c.trim()));

function block(lines) {
  if (lines.every((l) => /^\s*\|/.test(l))) {
    const rows = lines.filter((l) => !/^\s*\|[\s:|-]+\|\s*$/.test(l)).map(cells);
    return '<table>' + rows.map((r, i) => '<tr>' + r.map((c) => (i ? '<td>' : '<th>') + c + (i ? '</td>' : '</th>')).join('') + '</tr>').join('') + '</table>';
  }
  if (lines.every((l) => /^\s*[-*] /.test(l) || /^\s{2,}\S/.test(l)))
    return '<ul>' + lines.join('\n').split(/\n(?=\s*[-*] )/).map((i) => '<li>' + inline(i.replace(/^\s*[-*] /, '')) + '</li>').join('') + '</ul>';
  return '<p>' + inline(lines.join('\n')) + '</p>';
}

export class Marked {
  parse(text) {
    const out = [];
    let para = [];
    const flush = () => { if (para.length) out.push(block(para)); para = []; };
    const lines = text.split('\n');
    for (let i = 0; i < lines.length; ++i) {
      if (/^```/.test(lines[i])) {
        flush();
        const code = [];
        while (++i < lines.length && !/^```/.test(lines[i])) code.push(lines[i]);
        out.push('<pre><code>' + escape(code.join('\n')) + '</code></pre>');
      } else if (!lines[i].trim()) flush();
      else para.push(lines[i]);
    }
    flush();
    return out.join('\n');
  }
}
