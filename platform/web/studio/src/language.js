// The language server in its Web Worker, behind CodeMirror's language-server client.
// The worker also enciphers scripts for publishing.
import { keymap } from '@codemirror/view';
import { LSPClient, serverCompletion, hoverTooltips, serverDiagnostics, renameKeymap, jumpToDefinitionKeymap,
  findReferencesKeymap } from '@codemirror/lsp-client';

export const ROOT_URI = 'file:///project/';
export const uriOf = (name) => ROOT_URI + name.split('/').map(encodeURIComponent).join('/');

export class Language {
  constructor(workerUrl) {
    this.worker = new Worker(workerUrl);
    this.listeners = [];
    this.replies = new Map();
    this.nextId = 1;
    this.worker.onmessage = (e) => {
      if (typeof e.data === 'string') for (const h of this.listeners) h(e.data);
      else if (this.replies.has(e.data.id)) { this.replies.get(e.data.id)(e.data); this.replies.delete(e.data.id); }
    };
    const transport = {
      send: (message) => this.worker.postMessage(message),
      subscribe: (h) => this.listeners.push(h),
      unsubscribe: (h) => { this.listeners = this.listeners.filter((x) => x !== h); },
    };
    // The studio runs every plain script as UTF-8 (--encoding utf-8), and the server
    // reads them so.
    this.client = new LSPClient({ rootUri: ROOT_URI, initializationOptions: { encoding: 'utf-8' }, extensions: [
      serverCompletion(), hoverTooltips(), serverDiagnostics(),
      keymap.of([...renameKeymap, ...jumpToDefinitionKeymap, ...findReferencesKeymap])] }).connect(transport);
  }

  plugin(name) { return this.client.plugin(uriOf(name), 'quorel'); }

  // The project's files as the server's file system holds them, for linked scripts.
  project(project) {
    const files = {};
    for (const [name, f] of Object.entries(project.files)) files[name] = f.bytes || f.text;
    this.worker.postMessage({ project: { files } });
  }

  // A script's text as its file, once the editor no longer holds it open.
  file(name, text) { this.worker.postMessage({ file: { name, text } }); }

  // {name.qrx: bytes} for {name: text}, or a thrown failure naming the script.
  encipher(scripts) {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.replies.set(id, (r) => (r.error ? reject(new Error(r.error)) : resolve(r.files)));
      this.worker.postMessage({ encipher: id, files: scripts });
    });
  }
}
