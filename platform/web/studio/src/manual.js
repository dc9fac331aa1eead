// The manual in the page: rendered from docs/manual.md at build time, loaded on first
// use, searchable, opened at a command's section by F1 or from a hover.

export class Manual {
  constructor(panel, search, results) {
    this.panel = panel;
    this.search = search;
    this.results = results;
    this.loaded = null;
    search.addEventListener('input', () => this.find(search.value));
  }

  load() {
    if (!this.loaded) {
      this.loaded = fetch('studio/manual.html').then((r) => r.text()).then((html) => {
        this.panel.innerHTML = html;
        // Links inside the manual move within the panel.
        this.panel.addEventListener('click', (e) => {
          const a = e.target.closest('a[href^="#"]');
          if (!a) return;
          e.preventDefault();
          this.show(a.getAttribute('href').slice(1));
        });
      });
    }
    return this.loaded;
  }

  // Shows the section whose heading has the anchor `id`.
  async show(id) {
    await this.load();
    const heading = this.panel.querySelector('#' + CSS.escape(id));
    if (heading) heading.scrollIntoView({ block: 'start' });
    return !!heading;
  }

  // The sections whose text holds `query`, as links under the search field.
  async find(query) {
    await this.load();
    this.results.innerHTML = '';
    const q = query.trim().toLowerCase();
    if (!q) return;
    let heading = null;
    const found = new Set();
    for (const el of this.panel.children) {
      if (/^H[1-4]$/.test(el.tagName)) heading = el;
      if (heading && !found.has(heading) && el.textContent.toLowerCase().includes(q)) found.add(heading);
    }
    for (const h of [...found].slice(0, 30)) {
      const li = document.createElement('li');
      li.textContent = h.textContent;
      li.onclick = () => this.show(h.id);
      this.results.appendChild(li);
    }
    if (!found.size) this.results.innerHTML = '<li class="none">見つかりません</li>';
  }
}
