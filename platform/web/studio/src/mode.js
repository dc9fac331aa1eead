// Colouring by the script language's grammar: a script is cut into pieces at line
// ends, at ":" and "," outside quotes and behind "{"; a piece starting with "/" is a
// command, with "*" a label, with "$" an assignment; ";" starts a comment everywhere.
import { StreamLanguage } from '@codemirror/language';

function pieceStart(state) {
  state.atStart = true;
  state.inCommand = false;
}

export const quorelLanguage = StreamLanguage.define({
  name: 'quorel',
  startState: () => ({ atStart: true, inCommand: false }),
  copyState: (s) => ({ ...s }),
  languageData: { commentTokens: { line: ';' } },
  token(stream, state) {
    if (stream.sol()) pieceStart(state);
    if (stream.eatSpace()) return null;
    const at = state.atStart;
    state.atStart = false;
    if (stream.peek() === ';') { stream.skipToEnd(); return 'comment'; }
    if (at && stream.match(/^\}\s*else\s*\{/)) { pieceStart(state); return 'keyword'; }
    if (at && stream.match(/^\/[^\s;:,{]*/)) { state.inCommand = true; return 'keyword'; }
    if (at && stream.match(/^\*[^;:,]*/)) return 'labelName';
    if (stream.match(/^\$@[^\s;:,=[\]+\-*/%^&|~<>!"{}]*/)) return 'special(variableName)';
    if (stream.match(/^\$[^\s;:,=[\]+\-*/%^&|~<>!"{}]*/)) return 'variableName';
    if (stream.peek() === '"') {
      stream.next();
      // The text runs to the next quote; ";" and "{" still cut it.
      while (!stream.eol() && stream.peek() !== '"' && stream.peek() !== ';' && stream.peek() !== '{') stream.next();
      if (stream.peek() === '"') stream.next();
      return 'string';
    }
    if (stream.match(/^\d+(\.\d*)?([eE]\d+)?/)) return 'number';
    const c = stream.next();
    if (c === ':' || c === ',') { pieceStart(state); return 'punctuation'; }
    if (c === '{') { pieceStart(state); return 'brace'; }
    if (c === '}') return 'brace';
    if ('=<>!'.includes(c) || (c === '&' && stream.eat('&')) || (c === '|' && stream.eat('|'))) return 'compareOperator';
    if ('+-*/%^&|~'.includes(c)) return 'arithmeticOperator';
    return null;
  },
});
