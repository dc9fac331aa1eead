// The server's state between messages: open documents and the analyses of their games.
#pragma once
#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "analysis.h"

namespace quorel::lsp {

using Json = nlohmann::json;

// A request the server cannot answer as asked: the protocol's error code and message.
struct RequestFailed {
  int code;
  std::string message;
};

struct Workspace {
  explicit Workspace(FileSource& source) : files(source) {}

  FileSource& files;
  std::string manualUri = "manual.md";
  std::map<std::string, Document> documents;  // by path
  std::map<std::string, Analysis> analyses;   // by start script path
  // initializationOptions.encoding: "utf-8" or "cp932" reads scripts as quorel's
  // --encoding does (an editor that runs them so, such as the studio).
  scriptformat::Encoding encoding = scriptformat::Encoding::kGuess;

  // Checks again every game with an open document.
  void Analyze();
  // The document at a "textDocument" parameter; throws RequestFailed when it is not open.
  const Document& DocumentOf(const Json& params) const;
  // The analysis holding a script, and its outline; nulls when none does.
  const Analysis* AnalysisOf(const std::string& path, const ScriptOutline** script) const;
  // The start script of the game a script belongs to.
  std::string StartOf(const std::string& path) const;
};

// The editor's questions; each takes the request's params and gives its result.
Json Hover(const Workspace& w, const Json& params);
Json Completion(const Workspace& w, const Json& params);
Json Definition(const Workspace& w, const Json& params);
Json DocumentSymbols(const Workspace& w, const Json& params);
Json References(const Workspace& w, const Json& params);
Json PrepareRename(const Workspace& w, const Json& params);
Json Rename(const Workspace& w, const Json& params);
Json SignatureHelp(const Workspace& w, const Json& params);
Json FoldingRanges(const Workspace& w, const Json& params);
Json InlayHints(const Workspace& w, const Json& params);
Json CodeActions(const Workspace& w, const Json& params);
Json DocumentLinks(const Workspace& w, const Json& params);

// JSON forms of positions and ranges.
Json ToJson(Position p);
Json ToJson(const Range& r);
Position PositionOf(const Json& j);
Range RangeOfJson(const Json& j);
std::string Utf8(TextView text);

}  // namespace quorel::lsp
