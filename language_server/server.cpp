/*
 * Turns JSON-RPC message bodies into replies for the editor. Server::Handle parses one message and
 * answers protocol errors itself. It passes requests to State::Request and notifications to
 * State::Notification. Requests find a handler by method name and call it with the Workspace; a
 * thrown RequestFailed or JSON exception becomes an error response. Document notifications update
 * Workspace::documents, rerun Workspace::Analyze and then PublishDiagnostics, which sends a
 * diagnostics notification per URI and an empty one for each URI that no longer has any. Requests
 * other than initialize need initialize first, and after shutdown only exit still changes
 * anything.
 */
#include "server.h"

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "cp932.h"
#include "regular_file.h"
#include "workspace.h"

namespace quorel::lsp {

namespace {

// The protocol's error codes.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kInternalError = -32603;
constexpr int kServerNotInitialized = -32002;

// The capabilities sent in the initialize result: positions are counted in UTF-16 code units, and
// a change kind of 2 asks the editor for incremental edits, which didChange applies range by
// range.
Json Capabilities() {
  return {
      {"positionEncoding", "utf-16"},
      {"textDocumentSync", {{"openClose", true}, {"change", 2}, {"save", true}}},
      {"hoverProvider", true},
      {"completionProvider", {{"triggerCharacters", {"/", "$", "*", "\"", "\\"}}}},
      {"signatureHelpProvider", {{"triggerCharacters", {" ", ","}}}},
      {"definitionProvider", true},
      {"referencesProvider", true},
      {"documentSymbolProvider", true},
      {"renameProvider", {{"prepareProvider", true}}},
      {"foldingRangeProvider", true},
      {"inlayHintProvider", true},
      {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}},
      {"documentLinkProvider", {{"resolveProvider", false}}},
  };
}

// A success reply echoes the request's id unchanged, integer or string alike.
Json Response(const Json& id, Json result) { return {{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}}; }

Json ErrorResponse(const Json& id, int code, const std::string& message) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}};
}

// Serializes compactly (indent -1); error_handler_t::replace swaps invalid UTF-8 for the
// replacement character instead of letting dump throw.
std::string Dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

Json DiagnosticOf(const Finding& f, const ScriptOutline* script) {
  Range range;
  if (f.hasOffset && script) {
    range = script->RangeOf(f.offset, f.from, f.length);
  } else if (f.line > 0) {
    range = {{f.line - 1, 0}, {f.line - 1, 0}};
  }
  std::string message = Utf8(f.message);
  // Each carriage return in the message becomes a line feed.
  std::replace(message.begin(), message.end(), '\r', '\n');
  // In the protocol, severity 1 is an error and 2 a warning.
  return {{"range", ToJson(range)},
          {"severity", f.error ? 1 : 2},
          {"code", f.code},
          {"source", "quorel"},
          {"message", message}};
}

// Placed at Range{}; PublishDiagnostics adds it to an open document whose text
// LooksLikeMisreadCp932 flags.
Json MisreadWarning() {
  return {{"range", ToJson(Range{})},
          {"severity", 2},
          {"code", "misread-encoding"},
          {"source", "quorel"},
          {"message",
           "this file looks like code page 932 (Shift-JIS) read as Latin-1: reopen it as cp932 "
           "(Vim and Neovim: \":edit ++enc=cp932\", or \"set fileencodings=ucs-bom,utf-8,cp932\"; "
           "VS Code: \"Reopen with Encoding\", Japanese (Shift JIS)) before editing it"}};
}

}  // namespace

std::string Utf8(TextView text) { return cp932::toUtf8(text); }

Json ToJson(Position p) { return {{"line", p.line}, {"character", p.character}}; }
Json ToJson(const Range& r) { return {{"start", ToJson(r.start)}, {"end", ToJson(r.end)}}; }

// Both fields must be JSON integers. Values are clamped into 0..INT32_MAX before narrowing, e.g.
// -3 becomes 0 and 5000000000 becomes 2147483647.
Position PositionOf(const Json& j) {
  if (!j.is_object() || !j.contains("line") || !j.contains("character") || !j["line"].is_number_integer() ||
      !j["character"].is_number_integer())
    throw RequestFailed{kInvalidParams, "a position needs a line and a character"};
  auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, INT32_MAX)); };
  return {clamp(j["line"].get<int64_t>()), clamp(j["character"].get<int64_t>())};
}

// Each end is read by PositionOf, which throws its own invalid-params error for a bad position.
Range RangeOfJson(const Json& j) {
  if (!j.is_object() || !j.contains("start") || !j.contains("end"))
    throw RequestFailed{kInvalidParams, "a range needs a start and an end"};
  return {PositionOf(j["start"]), PositionOf(j["end"])};
}

// Returns nothing when OpenForReading fails or ReadAll does not report a complete read; the error
// code it fills is not passed on.
std::optional<std::string> DiskFiles::Read(const std::string& path) {
  // Far more than a script of the loader's 10000 pieces holds; a larger file is not read.
  constexpr size_t kMostBytes = 64 << 20;
  int error = 0;
  int fd = regularfile::OpenForReading(path, error);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  if (regularfile::ReadAll(fd, kMostBytes, bytes, error) != regularfile::ReadResult::kRead) return std::nullopt;
  return bytes;
}

// Names come back sorted by byte order, with . and .. left out and folders marked by a trailing
// slash. StartOf therefore sees the same order whatever readdir returns, and a folder that cannot
// be opened gives an empty list.
std::vector<std::string> DiskFiles::List(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return names;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (entry->d_type == DT_DIR) name += '/';
    names.push_back(std::move(name));
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

// Looks the document up by PathOfUri of the URI, the same key didOpen stores it under.
const Document& Workspace::DocumentOf(const Json& params) const {
  if (!params.is_object() || !params.contains("textDocument") || !params["textDocument"].is_object() ||
      !params["textDocument"].contains("uri") || !params["textDocument"]["uri"].is_string())
    throw RequestFailed{kInvalidParams, "textDocument.uri is missing"};
  auto found = documents.find(PathOfUri(params["textDocument"]["uri"].get<std::string>()));
  if (found == documents.end()) throw RequestFailed{kInvalidParams, "the document is not open"};
  return found->second;
}

// Scans analyses in order of start path and takes the first that holds the script, so a script
// shared by two games is answered from the start path that sorts first. script must not be null;
// it is written in both outcomes.
const Analysis* Workspace::AnalysisOf(const std::string& path, const ScriptOutline** script) const {
  for (const auto& [start, analysis] : analyses)
    if (const ScriptOutline* found = analysis.Find(path)) {
      *script = found;
      return &analysis;
    }
  *script = nullptr;
  return nullptr;
}

// Open documents directly inside the path's folder are searched first, then the folder's listing,
// for start.qrs or start.qrx in any case. E.g. for /g/a.qrs, an open /g/START.QRS wins over one on
// disk, and /g/sub/start.qrs is skipped because a slash follows the folder.
std::string Workspace::StartOf(const std::string& path) const {
  size_t slash = path.rfind('/');
  // folder keeps its trailing slash so names can be appended to it; a path without a slash gives
  // an empty folder, and "." is listed instead.
  std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  auto isStart = [](std::string name) {
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name == "start.qrs" || name == "start.qrx";
  };
  for (const auto& [open, document] : documents)
    if (open.size() > folder.size() && open.compare(0, folder.size(), folder) == 0 &&
        open.find('/', folder.size()) == std::string::npos && isStart(open.substr(folder.size())))
      return open;
  for (const std::string& name : files.List(folder.empty() ? "." : folder))
    if (isStart(name)) return folder + name;
  return path;
}

// Rebuilds every analysis. Each open document not yet covered is first analyzed from its folder's
// start script. Only when that game does not reach the document is the document analyzed as its
// own start. A start already in analyses is skipped, so each start path is analyzed at most once
// per call.
void Workspace::Analyze() {
  analyses.clear();
  for (const auto& [path, document] : documents) {
    const ScriptOutline* script;
    if (AnalysisOf(path, &script)) continue;
    for (const std::string& start : {StartOf(path), path}) {
      if (analyses.count(start)) continue;
      ScriptBytes bytes(documents, files);
      analyses.emplace(start, lsp::Analyze(start, bytes, encoding));
      if (AnalysisOf(path, &script)) break;
    }
  }
}

// Everything the Server keeps between messages. initialized, shutDown and exited follow the
// initialize, shutdown and exit messages. exitCode stays 1 unless exit arrives after shutdown.
struct Server::State {
  explicit State(FileSource& files) : workspace(files) {}
  Workspace workspace;
  bool initialized = false;
  bool shutDown = false;
  bool exited = false;
  int exitCode = 1;
  std::set<std::string> published;  // URIs with diagnostics shown

  void Notification(const std::string& method, const Json& params, std::vector<std::string>& out);
  Json Request(const std::string& method, const Json& params);
  void PublishDiagnostics(std::vector<std::string>& out);
};

Server::Server(FileSource& files) : state_(std::make_unique<State>(files)) {}
Server::~Server() = default;
void Server::SetManualUri(std::string uri) { state_->workspace.manualUri = std::move(uri); }
bool Server::Exited() const { return state_->exited; }
int Server::ExitCode() const { return state_->exitCode; }

// The message is sorted in steps. Text that does not parse gets a parse error, and a non-object
// gets invalid request, both with a null id. Without a string method it is a response or invalid.
// Without an integer or string id it is a notification. Otherwise it is a request.
std::vector<std::string> Server::Handle(std::string_view jsonMessage) {
  std::vector<std::string> out;
  Json message = Json::parse(jsonMessage, nullptr, false);
  if (message.is_discarded() || !message.is_object()) {
    out.push_back(Dump(ErrorResponse(nullptr, message.is_discarded() ? kParseError : kInvalidRequest,
                                     "the message is not a JSON-RPC object")));
    return out;
  }
  // An id of any other type, such as null or a float, makes the message count as a notification,
  // so it gets no reply.
  bool hasId = message.contains("id") && (message["id"].is_number_integer() || message["id"].is_string());
  if (!message.contains("method") || !message["method"].is_string()) {
    // A message with none of id, result or error is a malformed request; one with any of them is
    // taken as a response and ignored.
    if (!hasId && !message.contains("result") && !message.contains("error"))
      out.push_back(Dump(ErrorResponse(nullptr, kInvalidRequest, "a message needs a method")));
    return out;  // a response to a request of ours: none are sent
  }
  std::string method = message["method"].get<std::string>();
  // Missing params are treated as an empty object.
  Json params = message.contains("params") ? message["params"] : Json::object();
  State& s = *state_;
  // The outer catch turns any other std::exception into an internal error for a request. For a
  // notification, such as a didOpen without text, it drops the exception.
  try {
    if (!hasId) {
      s.Notification(method, params, out);
      return out;
    }
    Json id = message["id"];
    // initialize is answered at any time, even twice or after shutdown. Only the encodings "utf-8"
    // and "cp932" change Workspace::encoding; any other value keeps the current one.
    if (method == "initialize") {
      s.initialized = true;
      const Json options = params.contains("initializationOptions") ? params["initializationOptions"] : Json();
      const Json encoding = options.is_object() && options.contains("encoding") ? options["encoding"] : Json();
      if (encoding == "utf-8") s.workspace.encoding = scriptformat::Encoding::kUtf8;
      if (encoding == "cp932") s.workspace.encoding = scriptformat::Encoding::kCodePage932;
      out.push_back(Dump(Response(id, {{"capabilities", Capabilities()},
                                       {"serverInfo", {{"name", "quorel"}, {"version", "0.98.2"}}}})));
    } else if (!s.initialized) {
      out.push_back(Dump(ErrorResponse(id, kServerNotInitialized, "initialize comes first")));
    } else if (s.shutDown) {
      out.push_back(Dump(ErrorResponse(id, kInvalidRequest, "the server has shut down")));
    } else if (method == "shutdown") {
      s.shutDown = true;
      out.push_back(Dump(Response(id, nullptr)));
    } else {
      // RequestFailed keeps its own code; a JSON type or lookup error from a handler becomes
      // invalid params with the library's message.
      try {
        out.push_back(Dump(Response(id, s.Request(method, params))));
      } catch (const RequestFailed& failed) {
        out.push_back(Dump(ErrorResponse(id, failed.code, failed.message)));
      } catch (const Json::exception& e) {
        out.push_back(Dump(ErrorResponse(id, kInvalidParams, e.what())));
      }
    }
  } catch (const std::exception& e) {
    // A notification with unusable params is passed over; it has no answer.
    if (hasId) out.push_back(Dump(ErrorResponse(message["id"], kInternalError, e.what())));
  }
  return out;
}

// The static table is built on first use. An unknown method throws RequestFailed with
// method-not-found, which Handle turns into the error reply.
Json Server::State::Request(const std::string& method, const Json& params) {
  using Question = Json (*)(const Workspace&, const Json&);
  static const std::map<std::string, Question> kQuestions = {
      {"textDocument/hover", Hover},
      {"textDocument/completion", Completion},
      {"textDocument/definition", Definition},
      {"textDocument/documentSymbol", DocumentSymbols},
      {"textDocument/references", References},
      {"textDocument/prepareRename", PrepareRename},
      {"textDocument/rename", Rename},
      {"textDocument/signatureHelp", SignatureHelp},
      {"textDocument/foldingRange", FoldingRanges},
      {"textDocument/inlayHint", InlayHints},
      {"textDocument/codeAction", CodeActions},
      {"textDocument/documentLink", DocumentLinks},
  };
  auto question = kQuestions.find(method);
  if (question == kQuestions.end()) throw RequestFailed{kMethodNotFound, "unknown method " + method};
  return question->second(workspace, params);
}

// exit counts in any state and gives code 0 only after shutdown. Every other notification is
// ignored before initialize or after shutdown. The four document notifications update documents
// and then reanalyze and republish; anything else returns without output.
void Server::State::Notification(const std::string& method, const Json& params, std::vector<std::string>& out) {
  if (method == "exit") {
    exited = true;
    exitCode = shutDown ? 0 : 1;
    return;
  }
  if (!initialized || shutDown) return;
  // Gives an empty string when textDocument or its uri is missing; a uri that is not a string
  // throws from get.
  auto uri = [&]() -> std::string {
    if (!params.contains("textDocument") || !params["textDocument"].contains("uri")) return "";
    return params["textDocument"]["uri"].get<std::string>();
  };
  if (method == "textDocument/didOpen") {
    const Json& doc = params.at("textDocument");
    // didOpen replaces any document already stored at the same path; a missing version counts as
    // 0.
    Document d{uri(), PathOfUri(uri()), doc.at("text").get<std::string>(), doc.value("version", int64_t{0})};
    workspace.documents[d.path] = std::move(d);
  } else if (method == "textDocument/didChange") {
    auto found = workspace.documents.find(PathOfUri(uri()));
    if (found == workspace.documents.end()) return;
    Document& d = found->second;
    // Changes apply in array order, each to the text left by the one before; one without a range
    // replaces the whole text.
    for (const Json& change : params.at("contentChanges")) {
      if (change.contains("range")) ApplyChange(d.text, RangeOfJson(change["range"]), change.at("text").get<std::string>());
      else d.text = change.at("text").get<std::string>();
    }
    // The version changes only when the notification carries one.
    d.version = params["textDocument"].value("version", d.version);
  } else if (method == "textDocument/didClose") {
    workspace.documents.erase(PathOfUri(uri()));
  } else if (method != "textDocument/didSave") {
    return;  // other notifications ask for nothing
  }
  // Every open game is reanalyzed on each document notification, not only the one whose document
  // changed.
  workspace.Analyze();
  PublishDiagnostics(out);
}

// Every open document starts with an empty list or its misread warning, and every script of every
// analysis gets at least an empty list. Each finding is added to the list of its host script.
// std::map keeps URIs sorted, so notifications go out in URI order.
void Server::State::PublishDiagnostics(std::vector<std::string>& out) {
  std::map<std::string, Json> byUri;
  for (const auto& [path, document] : workspace.documents) {
    Json list = Json::array();
    if (LooksLikeMisreadCp932(document.text)) list.push_back(MisreadWarning());
    byUri[document.uri] = std::move(list);
  }
  for (const auto& [start, analysis] : workspace.analyses) {
    // emplace keeps an existing list, so a script that is also open keeps its misread warning.
    for (const auto& script : analysis.scripts) byUri.emplace(UriOfPath(script->path), Json::array());
    for (size_t k = 0; k < analysis.findings.size(); ++k) {
      const Finding& f = analysis.findings[k];
      // hosts is read in step with findings: entry k names the script that finding k lies in.
      const std::string& host = analysis.hosts[k];
      Json& list = byUri[UriOfPath(host)];
      Json diagnostic = DiagnosticOf(f, analysis.Find(host));
      // A script reached from two start scripts is reported once.
      if (std::find(list.begin(), list.end(), diagnostic) == list.end()) list.push_back(std::move(diagnostic));
    }
  }
  std::set<std::string> now;
  for (auto& [uri, list] : byUri) {
    now.insert(uri);
    out.push_back(Dump({{"jsonrpc", "2.0"},
                        {"method", "textDocument/publishDiagnostics"},
                        {"params", {{"uri", uri}, {"diagnostics", std::move(list)}}}}));
  }
  // URIs published last time and absent now get an empty list, which clears their diagnostics in
  // the editor. published then holds exactly this round's URIs.
  for (const std::string& uri : published)
    if (!now.count(uri))
      out.push_back(Dump({{"jsonrpc", "2.0"},
                          {"method", "textDocument/publishDiagnostics"},
                          {"params", {{"uri", uri}, {"diagnostics", Json::array()}}}}));
  published = std::move(now);
}

}  // namespace quorel::lsp
