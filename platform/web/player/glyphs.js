// The engine's glyph source in the browser: the IPA fonts shipped with the page as web
// fonts, each character drawn on a canvas and read back as one-bit coverage.
const FONTS = { IPAGothic: 'ipag', IPAPGothic: 'ipagp', IPAMincho: 'ipam', IPAPMincho: 'ipamp' };
const known = (family) => (FONTS[family] ? family : 'IPAPGothic');

// Each font comes as WOFF2 twice: a subset of the common characters and an exported
// game's own (fonts/, which fonts/subset.bin marks, a bit for each code point below
// U+10000), and whole (fonts/full/), fetched only for a character the subset lacks.
// Both draw the same glyphs, so the whole font, once there, may draw any character.
export class Glyphs {
  // `base`: the folder of fonts/ as the page sees it; `onFailed(family)` hears of a
  // font that would not load.
  constructor(base, onFailed) {
    this.base = base;
    this.onFailed = onFailed;
    this.loading = new Map();  // family + part -> promise
    this.ready = new Set();    // family + part
    this.subsetMarks = fetch(base + 'fonts/subset.bin').then((r) => (r.ok ? r.arrayBuffer() : new ArrayBuffer(0)))
      .then((b) => new Uint8Array(b), () => new Uint8Array(0));
    this.subset = null;
    this.canvas = new OffscreenCanvas(8, 8);
    this.context = this.canvas.getContext('2d', { willReadFrequently: true });
  }

  // The part of the fonts that draws the character: "" the subset, "full/" the whole
  // font (0: the common characters).
  part(code) {
    const marks = this.subset;
    if (!marks.length) return 'full/';
    if (!code) return '';
    return code < 0x10000 && (marks[code >> 3] >> (code & 7)) & 1 ? '' : 'full/';
  }

  // Loads the face that draws the character (`code` 0: the common characters).
  async loadFont(family, code = 0) {
    family = known(family);
    if (!this.subset) this.subset = await this.subsetMarks;
    const part = this.part(code), key = family + '/' + part;
    if (!this.loading.has(key)) {
      const face = new FontFace(family, 'url(' + this.base + 'fonts/' + part + FONTS[family] + '.woff2)');
      const loaded = face.load().then((f) => { document.fonts.add(f); });
      loaded.catch(() => this.onFailed(family));
      this.loading.set(key, loaded);
    }
    const mark = () => { this.ready.add(key); };
    return this.loading.get(key).then(mark, mark);
  }

  fontReady(family, code = 0) {
    family = known(family);
    return this.subset !== null && (this.ready.has(family + '/full/') || this.ready.has(family + '/' + this.part(code)));
  }

  css(family, pixels, bold, italic) {
    return (italic ? 'italic ' : '') + (bold ? 'bold ' : '') + pixels + 'px "' + known(family) + '"';
  }

  fontMetrics(family, pixels, bold, italic) {
    this.context.font = this.css(family, pixels, bold, italic);
    const m = this.context.measureText('あ');
    const ascent = Math.ceil(m.fontBoundingBoxAscent), descent = Math.ceil(m.fontBoundingBoxDescent);
    // As on the desktop, bold and italic made from the regular face take a line a pixel taller.
    return [ascent, ascent + descent + (bold || italic ? 1 : 0)];
  }

  // One character's one-bit coverage: [left, top, width, height, advance, mask...].
  glyph(family, pixels, bold, italic, code) {
    const { canvas, context } = this;
    const font = this.css(family, pixels, bold, italic);
    context.font = font;
    const text = String.fromCodePoint(code);
    const m = context.measureText(text);
    const advance = Math.round(m.width);
    const pad = 2 + (pixels >> 2);
    const ascent = Math.ceil(Math.max(m.fontBoundingBoxAscent, m.actualBoundingBoxAscent));
    const descent = Math.ceil(Math.max(m.fontBoundingBoxDescent, m.actualBoundingBoxDescent));
    const left = Math.min(0, -Math.ceil(m.actualBoundingBoxLeft)) - pad;
    const width = Math.max(advance, Math.ceil(m.actualBoundingBoxRight)) - left + pad;
    const height = ascent + descent + 2 * pad;
    if (canvas.width < width || canvas.height < height) {
      canvas.width = Math.max(canvas.width, width);
      canvas.height = Math.max(canvas.height, height);
    }
    context.clearRect(0, 0, canvas.width, canvas.height);
    context.font = font;
    context.fillStyle = '#000';
    context.textBaseline = 'alphabetic';
    context.fillText(text, -left, pad + ascent);
    const data = context.getImageData(0, 0, width, height).data;
    let x0 = width, y0 = height, x1 = -1, y1 = -1;
    for (let y = 0; y < height; ++y)
      for (let x = 0; x < width; ++x)
        if (data[(y * width + x) * 4 + 3] >= 128) { x0 = Math.min(x0, x); x1 = Math.max(x1, x); y0 = Math.min(y0, y); y1 = Math.max(y1, y); }
    if (x1 < 0) return [0, 0, 0, 0, advance];
    const w = x1 - x0 + 1, h = y1 - y0 + 1;
    const out = [x0 + left, y0 - pad - ascent, w, h, advance];
    for (let y = y0; y <= y1; ++y)
      for (let x = x0; x <= x1; ++x) out.push(data[(y * width + x) * 4 + 3] >= 128 ? 1 : 0);
    return out;
  }
}
