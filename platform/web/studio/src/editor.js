// The script editor: CodeMirror with the language's colouring, the language server's
// diagnostics, hover, completion, go to label and rename, one editor state per file.
import { EditorState, Compartment } from '@codemirror/state';
import { EditorView, keymap, lineNumbers, highlightActiveLine, highlightActiveLineGutter, drawSelection } from '@codemirror/view';
import { defaultKeymap, history, historyKeymap, indentWithTab } from '@codemirror/commands';
import { syntaxHighlighting, HighlightStyle, bracketMatching } from '@codemirror/language';
import { searchKeymap, highlightSelectionMatches } from '@codemirror/search';
import { autocompletion, completionKeymap } from '@codemirror/autocomplete';
import { lintKeymap, lintGutter } from '@codemirror/lint';
import { tags as t } from '@lezer/highlight';
import { quorelLanguage } from './mode.js';

const colours = HighlightStyle.define([
  { tag: t.comment, color: '#6a9955' },
  { tag: t.keyword, color: '#569cd6', fontWeight: 'bold' },
  { tag: t.labelName, color: '#dcdcaa' },
  { tag: t.variableName, color: '#9cdcfe' },
  { tag: t.special(t.variableName), color: '#c586c0' },
  { tag: t.string, color: '#ce9178' },
  { tag: t.number, color: '#b5cea8' },
  { tag: [t.compareOperator, t.arithmeticOperator], color: '#d4d4d4' },
  { tag: t.brace, color: '#ffd700' },
]);

const theme = EditorView.theme({
  '&': { height: '100%', fontSize: '14px', backgroundColor: '#1e1e1e', color: '#d4d4d4' },
  '.cm-content': { caretColor: '#fff', fontFamily: 'monospace' },
  '.cm-gutters': { backgroundColor: '#1e1e1e', color: '#858585', border: 'none' },
  '.cm-activeLine': { backgroundColor: '#2a2d2e' },
  '.cm-activeLineGutter': { backgroundColor: '#2a2d2e' },
  '&.cm-focused .cm-cursor': { borderLeftColor: '#fff' },
  '&.cm-focused .cm-selectionBackground, ::selection': { backgroundColor: '#264f78' },
  '.cm-tooltip': { backgroundColor: '#252526', color: '#d4d4d4', maxWidth: '36em', maxHeight: '24em', overflow: 'auto' },
}, { dark: true });

export class ScriptEditor {
  // `keys`: the page's own bindings (run, manual); `language(uri)` gives the language
  // server's extension for a file; `onChange(name, text)` hears every edit.
  constructor(parent, { keys, language, onChange }) {
    this.states = new Map();
    this.readOnly = new Compartment();
    this.language = language;
    this.onChange = onChange;
    this.name = null;
    this.base = [
      lineNumbers(), highlightActiveLineGutter(), history(), drawSelection(), highlightActiveLine(),
      bracketMatching(), highlightSelectionMatches(), autocompletion(), lintGutter(),
      quorelLanguage, syntaxHighlighting(colours), theme, EditorView.lineWrapping,
      keymap.of([...keys, ...completionKeymap, ...defaultKeymap, ...historyKeymap, ...searchKeymap, ...lintKeymap, indentWithTab]),
      EditorView.updateListener.of((u) => { if (u.docChanged && this.name !== null) this.onChange(this.name, u.state.doc.toString()); }),
    ];
    this.view = new EditorView({ parent, state: EditorState.create({ doc: '' }) });
  }

  stateFor(name, text, readOnly) {
    return EditorState.create({
      doc: text,
      extensions: [this.base, this.language(name), this.readOnly.of(EditorState.readOnly.of(readOnly))],
    });
  }

  // Shows file `name` (its text `text` when it is not open yet).
  show(name, text, readOnly = false) {
    if (this.name !== null) this.states.set(this.name, this.view.state);
    let state = this.states.get(name);
    if (!state) state = this.stateFor(name, text, readOnly);
    this.name = null;
    this.view.setState(state);
    this.name = name;
  }

  // Forgets every file (a new project) or one (deleted or renamed).
  forget(name) {
    if (name === undefined) { this.states.clear(); this.name = null; this.view.setState(EditorState.create({ doc: '' })); return; }
    this.states.delete(name);
  }

  setReadOnly(readOnly) {
    this.view.dispatch({ effects: this.readOnly.reconfigure(EditorState.readOnly.of(readOnly)) });
    for (const [name, state] of this.states)
      this.states.set(name, state.update({ effects: this.readOnly.reconfigure(EditorState.readOnly.of(readOnly)) }).state);
  }

  text() { return this.view.state.doc.toString(); }

  // Puts the cursor at the start of a line (1-based) and shows it.
  goToLine(line) {
    const doc = this.view.state.doc;
    const at = doc.line(Math.max(1, Math.min(line, doc.lines))).from;
    this.view.dispatch({ selection: { anchor: at }, scrollIntoView: true });
    this.view.focus();
  }

  // The command word under the cursor ("/msg"), or null.
  commandWord() {
    const { state } = this.view;
    const pos = state.selection.main.head, line = state.doc.lineAt(pos);
    const text = line.text, at = pos - line.from;
    for (const m of text.matchAll(/\/[a-z]+/gi))
      if (m.index <= at && at <= m.index + m[0].length) return m[0].toLowerCase();
    return null;
  }
}
