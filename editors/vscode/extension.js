// Starts the language server, quorel --lsp, for quorel scripts.
const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');

let client;

function activate(context) {
  const command = vscode.workspace.getConfiguration('quorel').get('path') || 'quorel';
  const serverOptions = { command, args: ['--lsp'] };
  const clientOptions = { documentSelector: [{ scheme: 'file', language: 'quorel' }] };
  client = new LanguageClient('quorel', 'quorel', serverOptions, clientOptions);
  context.subscriptions.push({ dispose: () => client && client.stop() });
  return client.start();
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
