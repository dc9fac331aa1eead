// The game's screen: page 0 on a canvas, fitted to the room it has.

// A whole zoom that leaves more than this share of the screen empty wastes it.
const WHOLE_ZOOM_MIN_SHARE = 0.5;

// The zoom for a picture of `w` × `h` in a room of `roomW` × `roomH` CSS pixels, on a
// screen (the window) of `screenArea` and a display of `ratio` device pixels per CSS
// pixel: the largest whole zoom that fits, unless none fits or it would leave most of
// the screen empty; either way a whole number of device pixels wide.
export function zoomFor(w, h, roomW, roomH, screenArea = roomW * roomH, ratio = 1) {
  const most = Math.min(roomW / w, roomH / h);
  const whole = Math.floor(most);
  const share = (whole * w * whole * h) / screenArea;
  const zoom = whole >= 1 && share >= WHOLE_ZOOM_MIN_SHARE ? whole : most;
  return Math.max(1, Math.floor(zoom * w * ratio)) / (w * ratio);
}

export class Screen {
  // `canvas`: the page's canvas; `box`: the element whose room it may fill (the whole
  // screen when in full screen); `screenArea()`: the area a whole zoom should not
  // leave mostly empty (the box's own, unless told).
  constructor(canvas, box, screenArea = () => box.clientWidth * box.clientHeight) {
    this.canvas = canvas;
    this.box = box;
    this.screenArea = screenArea;
    this.context = canvas.getContext('2d');
    this.image = null;
    this.frames = 0;
    this.firstFrameAt = 0;
  }

  room() {
    if (document.fullscreenElement) return { w: screen.width, h: screen.height, area: screen.width * screen.height };
    return { w: this.box.clientWidth, h: this.box.clientHeight, area: this.screenArea() };
  }

  fit() {
    const { w, h, area } = this.room();
    if (w <= 0 || h <= 0) return;
    const c = this.canvas;
    const zoom = zoomFor(c.width, c.height, w, h, area, window.devicePixelRatio || 1);
    c.style.width = c.width * zoom + 'px';
    c.style.height = c.height * zoom + 'px';
  }

  // Page 0's pixels (0xAARRGGBB words at `pointer` in `heap`) onto the canvas.
  present(heap, pointer, width, height) {
    const c = this.canvas;
    if (c.width !== width || c.height !== height) {
      c.width = width;
      c.height = height;
      this.fit();
    }
    if (!this.image || this.image.width !== width || this.image.height !== height)
      this.image = this.context.createImageData(width, height);
    const words = new Uint32Array(heap.buffer, pointer, width * height);
    const out = new Uint32Array(this.image.data.buffer);
    for (let i = 0; i < words.length; ++i) {
      const p = words[i];  // bytes in memory B G R A; ImageData wants R G B A
      out[i] = (p & 0xff00ff00) | ((p >>> 16) & 0xff) | ((p & 0xff) << 16);
    }
    this.context.putImageData(this.image, 0, 0);
    this.frames++;
    if (!this.firstFrameAt) this.firstFrameAt = performance.now();
  }
}
