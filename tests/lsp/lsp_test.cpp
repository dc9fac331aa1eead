/*
 * Exercises the scripts' language server: byte-length message framing, conversion between byte
 * offsets and UTF-16 line and character positions, a help entry for every command, lifecycle error
 * codes, diagnostics, and editor questions such as hover, completion, rename and quick fixes.
 * Session drives a Server in process: each JSON message is dumped to text and passed to
 * Server::Handle, and every body that comes back is parsed again. MemoryFiles stands in for the
 * game folder on disk and is read by the server through FileSource. Each Session test sends
 * initialize before asking anything else, because requests before it are refused. Diagnostics are
 * compared as "code@line:start-end" strings built by Codes.
 */
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "command_help.h"
#include "core/arity.h"
#include "core/commands.h"
#include "cp932.h"
#include "documents.h"
#include "server.h"
#include "stdio_transport.h"
#include "utf8.h"

namespace quorel::lsp {
namespace {

using Json = nlohmann::json;

// A game folder held in memory.
class MemoryFiles : public FileSource {
 public:
  // Keyed by full path. std::map keeps the keys sorted, and List relies on that order.
  std::map<std::string, std::string> files;
  std::optional<std::string> Read(const std::string& path) override {
    auto found = files.find(path);
    if (found == files.end()) return std::nullopt;
    return found->second;
  }
  // Returns the names directly under folder: a file's remaining path, or a subfolder's name with
  // its trailing slash. Paths sharing a prefix are adjacent in sorted order, so comparing with the
  // last name pushed drops repeats; "/g/data/a.bmp" and "/g/data/b.bmp" under "/g/" give "data/"
  // once.
  std::vector<std::string> List(const std::string& folder) override {
    std::vector<std::string> names;
    for (const auto& [path, bytes] : files)
      if (path.rfind(folder, 0) == 0) {
        std::string rest = path.substr(folder.size());
        size_t slash = rest.find('/');
        std::string name = slash == std::string::npos ? rest : rest.substr(0, slash + 1);
        if (names.empty() || names.back() != name) names.push_back(name);
      }
    return names;
  }
};

class Session {
 public:
  // files is declared before server_, so it is already constructed when server_ is built from it.
  Session() : server_(files) {}
  MemoryFiles files;

  // One message can bring back several bodies, such as a reply together with published
  // diagnostics, or none at all; each is parsed.
  std::vector<Json> Send(const Json& message) {
    std::vector<Json> replies;
    for (const std::string& body : server_.Handle(message.dump())) replies.push_back(Json::parse(body));
    return replies;
  }
  Json Request(const std::string& method, const Json& params) {
    // Ids count up from 1 within a session. Exactly one reply is expected, and a null Json is
    // returned when none came.
    std::vector<Json> replies = Send({{"jsonrpc", "2.0"}, {"id", ++id_}, {"method", method}, {"params", params}});
    EXPECT_EQ(replies.size(), 1u) << method;
    return replies.empty() ? Json() : replies[0];
  }
  void Initialize() { Request("initialize", Json::object()); }
  // The diagnostics published after a notification, by URI.
  std::map<std::string, Json> Notify(const std::string& method, const Json& params) {
    std::map<std::string, Json> published;
    for (const Json& j : Send({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}}))
      if (j.value("method", "") == "textDocument/publishDiagnostics")
        published[j["params"]["uri"]] = j["params"]["diagnostics"];
    return published;
  }
  std::map<std::string, Json> Open(const std::string& path, const std::string& text) {
    return Notify("textDocument/didOpen",
                  {{"textDocument", {{"uri", "file://" + path}, {"languageId", "quorel"}, {"version", 1}, {"text", text}}}});
  }
  Json At(const std::string& method, const std::string& path, int line, int character) {
    // Only the result member is returned, so an error reply comes back as null.
    return Request(method, {{"textDocument", {{"uri", "file://" + path}}},
                            {"position", {{"line", line}, {"character", character}}}})["result"];
  }
  Server& server() { return server_; }

 private:
  Server server_;
  int id_ = 0;
};

// "code@line:start-end" of each diagnostic, in order.
std::vector<std::string> Codes(const Json& diagnostics) {
  std::vector<std::string> codes;
  for (const Json& d : diagnostics)
    codes.push_back(d["code"].get<std::string>() + "@" + std::to_string(d["range"]["start"]["line"].get<int>()) + ":" +
                    std::to_string(d["range"]["start"]["character"].get<int>()) + "-" +
                    std::to_string(d["range"]["end"]["character"].get<int>()));
  return codes;
}

TEST(LspFraming, BodiesAreCutByByteLengthAcrossAndWithinReads) {
  FrameReader reader;
  // The body is 24 bytes in UTF-8: 9, plus 3 × 3 for the kanji, plus 4 for the emoji, plus 2. The
  // length counts those bytes, not characters.
  std::string japanese = R"({"text":"日本語😀"})";
  std::string stream = Framed(japanese) + Framed("{}");
  bool error = false;
  reader.Feed(stream.substr(0, 10));  // inside the header
  EXPECT_FALSE(reader.Next(error));
  reader.Feed(stream.substr(10, 30));  // inside the first body
  EXPECT_FALSE(reader.Next(error));
  reader.Feed(stream.substr(40));  // the rest and the whole second message
  // Nothing comes out until a whole body has arrived; after that both messages come out in order.
  EXPECT_EQ(reader.Next(error).value_or(""), japanese);
  EXPECT_EQ(reader.Next(error).value_or(""), "{}");
  EXPECT_FALSE(reader.Next(error));
}

TEST(LspFraming, AHeaderWithoutAUsableLengthIsPassedOver) {
  // The headers give no length, a negative one, one followed by junk, and one too large. Each is
  // skipped with error set, and the next framed message is still found.
  for (std::string header : {"Content-Type: x\r\n\r\n", "Content-Length: -3\r\n\r\n", "Content-Length: 9x\r\n\r\n",
                             "Content-Length: 99999999999999999\r\n\r\n"}) {
    FrameReader reader;
    reader.Feed(header + Framed("{}"));
    bool error = false;
    EXPECT_EQ(reader.Next(error).value_or("none"), "{}") << header;
    EXPECT_TRUE(error) << header;
  }
}

TEST(LspPositions, LinesEndAtLfCrLfAndCrAndColumnsCountUtf16Units) {
  std::string text = "a\r\nb\rc\n日😀x";
  LineIndex index(text, false);
  // CR LF counts as one break, so the lines are "a", "b", "c" and "日😀x".
  EXPECT_EQ(index.Lines(), 4);
  size_t x = text.find('x');
  EXPECT_EQ(index.At(x).line, 3);
  EXPECT_EQ(index.At(x).character, 3);  // 日 one unit, 😀 two
  EXPECT_EQ(index.Offset({3, 3}), x);
  EXPECT_EQ(index.Offset({0, 99}), 1u);             // past the line's end: its end
  EXPECT_EQ(index.Offset({99, 0}), text.size());    // past the last line: the end
  EXPECT_EQ(index.Offset({3, 2}), text.find("😀"));  // inside a pair: before it
  std::string cp932 = cp932::encode(u"ab\n漢字x");
  LineIndex bytes(cp932, true);
  // With the flag set the bytes are read as code page 932, where 漢 and 字 take two bytes each but
  // one UTF-16 unit, so x sits at character 2.
  EXPECT_EQ(bytes.At(cp932.size() - 1).character, 2);
}

TEST(LspPositions, RangedChangesReplaceByUtf16Positions) {
  std::string text = "/msg \"日本😀\"\r\n$a=1\n";
  // '/msg "' takes units 0 to 5, 日 is 6, 本 is 7 and 😀 takes 8 and 9, so 8 to 10 covers exactly the
  // emoji.
  ApplyChange(text, {{0, 8}, {0, 10}}, "語");  // the pair
  EXPECT_EQ(text, "/msg \"日本語\"\r\n$a=1\n");
  ApplyChange(text, {{1, 1}, {1, 2}}, "bb");
  EXPECT_EQ(text, "/msg \"日本語\"\r\n$bb=1\n");
  ApplyChange(text, {{5, 0}, {9, 9}}, "/exit");  // past the end: appended
  EXPECT_EQ(text, "/msg \"日本語\"\r\n$bb=1\n/exit");
}

TEST(LspHelp, TheManualHasAnEntryForEveryCommandWithItsArgumentCount) {
  for (const CommandEntry& c : CommandTable()) {
    std::string word = cp932::toUtf8(c.word);
    const CommandHelp* help = FindCommandHelp(word);
    ASSERT_NE(help, nullptr) << word;
    // The number of arguments named in the syntax must match the arity: none for a command that
    // takes no argument, otherwise FurtherArguments plus one.
    int expected = TakesNoArgument(c.word) ? 0 : FurtherArguments(c.word) + 1;
    EXPECT_EQ(SyntaxArguments(*help), expected) << help->syntax;
    EXPECT_FALSE(help->summary.empty()) << word;
  }
  EXPECT_EQ(ReservedHelps().size(), 6u);
}

TEST(LspLifecycle, RequestsBeforeInitializeAndAfterShutdownAreRefused) {
  Session s;
  // The codes follow JSON-RPC and LSP: -32002 before initialize, -32601 for an unknown method,
  // -32700 for text that is not JSON, -32602 for a hover without a position, and -32600 after
  // shutdown.
  EXPECT_EQ(s.Request("textDocument/hover", Json::object())["error"]["code"], -32002);
  Json init = s.Request("initialize", Json::object());
  EXPECT_EQ(init["result"]["capabilities"]["positionEncoding"], "utf-16");
  EXPECT_EQ(s.Request("no/such", Json::object())["error"]["code"], -32601);
  EXPECT_EQ(Json::parse(s.server().Handle("{not json")[0])["error"]["code"], -32700);
  EXPECT_EQ(s.Request("textDocument/hover", {{"textDocument", {{"uri", "file:///x"}}}})["error"]["code"], -32602);
  EXPECT_TRUE(s.Request("shutdown", nullptr)["result"].is_null());
  EXPECT_EQ(s.Request("textDocument/hover", Json::object())["error"]["code"], -32600);
  s.Notify("exit", nullptr);
  EXPECT_TRUE(s.server().Exited());
  EXPECT_EQ(s.server().ExitCode(), 0);

  Session t;
  t.Initialize();
  t.Notify("exit", nullptr);
  // Exit without a shutdown first gives exit code 1, while exit after a shutdown gives 0.
  EXPECT_EQ(t.server().ExitCode(), 1);
}

TEST(LspDiagnostics, FindingsPointAtTheWordAtFault) {
  Session s;
  s.Initialize();
  auto published = s.Open("/g/start.qrs", "/msg \"日本😀\":/mzg 1\n/go nowhere\n$a=$b+1\n/line 0,1,2\n/msg 1\n");
  EXPECT_EQ(Codes(published["file:///g/start.qrs"]),
            (std::vector<std::string>{"unknown-command@0:12-16", "missing-label@1:4-11", "never-stored@2:3-5",
                                      "run-on@3:0-5", "script-ends@3:0-5"}));
}

TEST(LspDiagnostics, AStoreInALinkedScriptCountsAndAnEditUpdatesEveryScript) {
  Session s;
  s.Initialize();
  // ASCII text is read as code page 932, whose lines end at CR LF only.
  s.files.files["/g/start.qrs"] = "/link \"sub.qrs\"\r\n";
  s.files.files["/g/sub.qrs"] = "/msg $score\r\n/link \"start.qrs\"\r\n";  // a cycle
  auto published = s.Open("/g/sub.qrs", "/msg $score\r\n/link \"start.qrs\"\r\n");
  // sub.qrs reads $score, and start.qrs on disk never stores it; the link cycle is followed
  // without looping.
  EXPECT_EQ(Codes(published["file:///g/sub.qrs"]), (std::vector<std::string>{"never-stored@0:5-11"}));
  published = s.Open("/g/start.qrs", "$score=1\r\n/link \"sub.qrs\"\r\n");
  // Once the open start.qrs stores $score, that store counts for the script it links.
  EXPECT_TRUE(published["file:///g/sub.qrs"].empty());
  published = s.Notify("textDocument/didChange", Json::parse(R"({
      "textDocument": {"uri": "file:///g/start.qrs", "version": 2},
      "contentChanges": [{"range": {"start": {"line": 1, "character": 7}, "end": {"line": 1, "character": 10}},
                          "text": "gone"}]})"));
  // The edit replaces "sub" at 7 to 10 in '/link "sub.qrs"', leaving '/link "gone.qrs"'. The
  // quoted name, 10 characters, is flagged from 6 to 16.
  EXPECT_EQ(Codes(published["file:///g/start.qrs"]), (std::vector<std::string>{"missing-link@1:6-16"}));
  EXPECT_EQ(Codes(published["file:///g/sub.qrs"]), (std::vector<std::string>{}));
}

TEST(LspDiagnostics, ACodePage932ScriptRunsLinesTogetherWhereTheEditorShowsThem) {
  Session s;
  s.Initialize();
  std::string utf8 = "/msg \"日本\"\n/mzg 1\n";
  s.files.files["/g/a.qrs"] = cp932::encode(cp932::fromUtf8(utf8));
  auto published = s.Open("/g/a.qrs", utf8);
  // One line at run time: the LF is reported on the line the editor shows it.
  EXPECT_EQ(Codes(published["file:///g/a.qrs"]), (std::vector<std::string>{"line-feed@0:9-0"}));
  // The same text saved as UTF-8 ends its lines at LF.
  s.files.files["/g/a.qrs"] = utf8;
  published = s.Notify("textDocument/didSave", {{"textDocument", {{"uri", "file:///g/a.qrs"}}}});
  EXPECT_EQ(Codes(published["file:///g/a.qrs"]), (std::vector<std::string>{"unknown-command@1:0-4"}));
}

TEST(LspDiagnostics, CodePage932ReadAsLatin1GetsOneWarning) {
  Session s;
  s.Initialize();
  std::string bytes = cp932::encode(u"/msg \"日本語\"\r\n");
  std::string latin1;
  // Each code page 932 byte becomes the character with the same value, as an editor reading the
  // file as Latin-1 would show it.
  for (unsigned char b : bytes) utf8::appendUtf8(latin1, b);
  auto published = s.Open("/g/a.qrs", latin1);
  std::vector<std::string> codes = Codes(published["file:///g/a.qrs"]);
  // Several characters are misread, yet only one warning is given, at the start of the text.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), "misread-encoding@0:0-0"), 1);
}

TEST(LspDiagnostics, AScriptOfTenThousandPiecesIsCheckedAndOneMoreIsTooLong) {
  Session s;
  s.Initialize();
  std::string text;
  for (int i = 0; i < 9998; ++i) text += "$a=1\r\n";
  auto published = s.Open("/g/a.qrs", text + "$b=$c\r\n");  // with the end piece, 10000
  // 9998 stores, plus "$b=$c", plus the end piece make exactly 10000 pieces, which are still
  // checked.
  EXPECT_EQ(Codes(published["file:///g/a.qrs"]), (std::vector<std::string>{"never-stored@9998:3-5"}));
  published = s.Open("/g/a.qrs", text + "$b=$c\r\n/exit\r\n");
  EXPECT_EQ(Codes(published["file:///g/a.qrs"]), (std::vector<std::string>{"load-error@9999:0-0"}));
}

TEST(LspQuestions, HoverDefinitionSymbolsReferencesAndRename) {
  Session s;
  s.Initialize();
  s.files.files["/g/start.qrs"] = "";
  s.files.files["/g/pic.bmp"] = "";
  s.Open("/g/start.qrs",
         "/array $n,5\r\n*top\r\n$n[1]=2:$Score=$n[1]\r\n/gosub sub\r\n/pload 0,\"pic.bmp\",0,0\r\n/msg $score\r\n"
         "*sub\r\n/ret\r\n");
  auto hover = [&](int line, int character) {
    Json h = s.At("textDocument/hover", "/g/start.qrs", line, character);
    return h.is_null() ? std::string() : h["contents"]["value"].get<std::string>();
  };
  EXPECT_NE(hover(0, 2).find("/array $name, count"), std::string::npos);
  EXPECT_NE(hover(0, 2).find("manual.md#array"), std::string::npos);
  EXPECT_NE(hover(5, 7).find("first stored in start.qrs line 3"), std::string::npos);
  EXPECT_NE(hover(2, 1).find("an array of 5 elements"), std::string::npos);
  EXPECT_NE(hover(3, 8).find("called as a subroutine"), std::string::npos);
  EXPECT_EQ(s.At("textDocument/definition", "/g/start.qrs", 3, 8)["range"]["start"]["line"], 6);
  // Variable names match in any letter case, so $score leads to the store of $Score; the same rule
  // gives the two references below.
  EXPECT_EQ(s.At("textDocument/definition", "/g/start.qrs", 5, 6)["range"]["start"]["line"], 2);
  // A position inside the quoted picture name leads to that file in the game folder.
  EXPECT_EQ(s.At("textDocument/definition", "/g/start.qrs", 4, 12)["uri"], "file:///g/pic.bmp");
  Json symbols = s.Request("textDocument/documentSymbol", {{"textDocument", {{"uri", "file:///g/start.qrs"}}}})["result"];
  ASSERT_EQ(symbols.size(), 2u);
  EXPECT_EQ(symbols[1]["name"], "*sub");
  EXPECT_EQ(symbols[1]["detail"], "subroutine");
  EXPECT_EQ(s.At("textDocument/references", "/g/start.qrs", 5, 6).size(), 2u);  // $Score and $score
  Json rename = s.Request("textDocument/rename", {{"textDocument", {{"uri", "file:///g/start.qrs"}}},
                                                  {"position", {{"line", 6}, {"character", 2}}},
                                                  {"newName", "*work"}})["result"];
  ASSERT_EQ(rename["changes"]["file:///g/start.qrs"].size(), 2u);
  // Renaming the label gives two edits, at the label and at /gosub. The new text leaves out the
  // "*", since only the name after it is replaced.
  EXPECT_EQ(rename["changes"]["file:///g/start.qrs"][0]["newText"], "work");
  Json refused = s.Request("textDocument/rename", {{"textDocument", {{"uri", "file:///g/start.qrs"}}},
                                                   {"position", {{"line", 5}, {"character", 6}}},
                                                   {"newName", "$a b"}});
  // A new name containing a space is refused as invalid parameters.
  EXPECT_EQ(refused["error"]["code"], -32602);
}

TEST(LspQuestions, CompletionByContext) {
  Session s;
  s.Initialize();
  s.files.files["/g/start.qrs"] = "";
  s.files.files["/g/data/title.bmp"] = "";
  s.Open("/g/start.qrs", "*top\r\n$count=1\r\n/ms\r\n/go \r\n$co\r\n/pload 0,\"data/\r\n");
  auto labels = [&](int line, int character) {
    std::vector<std::string> names;
    for (const Json& item : s.At("textDocument/completion", "/g/start.qrs", line, character)) names.push_back(item["label"]);
    return names;
  };
  std::vector<std::string> commands = labels(2, 3);
  // Right after "/ms" every command is offered, not only those starting with the typed letters.
  EXPECT_EQ(commands.size(), CommandTable().size());
  EXPECT_EQ(labels(3, 4), (std::vector<std::string>{"*top"}));
  std::vector<std::string> variables = labels(4, 3);
  EXPECT_NE(std::find(variables.begin(), variables.end(), "$count"), variables.end());
  // Variables offered include those the script stores and $@form, which the script never stores.
  EXPECT_NE(std::find(variables.begin(), variables.end(), "$@form"), variables.end());
  // '/pload 0,"' is 10 characters and "data/" 5 more, so character 15 sits after the slash, and
  // the files in /g/data/ are listed through List.
  EXPECT_EQ(labels(5, 15), (std::vector<std::string>{"title.bmp"}));
}

TEST(LspQuestions, QuickFixes) {
  Session s;
  s.Initialize();
  auto published = s.Open("/g/a.qrs", "$score=1\r\n/mgs 1\r\n/msg $scroe\r\n/if 1 {\r\n}\r\nelse {\r\n}\r\n");
  Json diagnostics = published["file:///g/a.qrs"];
  Json actions = s.Request("textDocument/codeAction", {{"textDocument", {{"uri", "file:///g/a.qrs"}}},
                                                       {"range", diagnostics[0]["range"]},
                                                       {"context", {{"diagnostics", diagnostics}}}})["result"];
  std::vector<std::string> titles;
  for (const Json& a : actions) titles.push_back(a["title"]);
  // A single request offers fixes for every diagnostic in the context, in order, not only for the
  // one whose range was sent.
  EXPECT_EQ(titles, (std::vector<std::string>{"Change to /msg", "Change to $score", "Write \"} else {\""}));
  Json elseEdit = actions[2]["edit"]["changes"]["file:///g/a.qrs"][0];
  EXPECT_EQ(elseEdit["range"]["start"]["line"], 4);  // the "}" before it goes too
}

TEST(LspQuestions, FoldingInlayHintsSignatureHelpAndLinks) {
  Session s;
  s.Initialize();
  s.files.files["/g/start.qrs"] = "";
  s.files.files["/g/Sub.QRS"] = "";
  s.Open("/g/start.qrs",
         "/repeat $i,1,3\r\n/if $i==1 {\r\n/msg 1\r\n/msg 2\r\n}\r\n/loop\r\n/link \"sub.qrs\"\r\n/line 0,1,2\r\n");
  Json params = {{"textDocument", {{"uri", "file:///g/start.qrs"}}}};
  Json folds = s.Request("textDocument/foldingRange", params)["result"];
  ASSERT_EQ(folds.size(), 2u);
  EXPECT_EQ(folds[0], Json({{"startLine", 1}, {"endLine", 3}}));  // the block
  // The block ends on the line before its "}" and the loop on the line before /loop.
  EXPECT_EQ(folds[1], Json({{"startLine", 0}, {"endLine", 4}}));  // the loop
  Json range = {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 0}, {"character", 99}}}};
  Json hints = s.Request("textDocument/inlayHint", {{"textDocument", params["textDocument"]}, {"range", range}})["result"];
  ASSERT_EQ(hints.size(), 3u);
  EXPECT_EQ(hints[0]["label"], "$counter:");
  EXPECT_EQ(hints[2]["label"], "end:");
  // '/repeat ' is 8 characters, "$i" takes 8 and 9, "1" is 11 and "3" is 13, so the end hint sits
  // at 13, in front of the third argument.
  EXPECT_EQ(hints[2]["position"], Json({{"line", 0}, {"character", 13}}));
  // On /line with three of its five arguments: the third is under the cursor, and the
  // line lacks two, which the next line would give.
  Json help = s.At("textDocument/signatureHelp", "/g/start.qrs", 7, 10);
  EXPECT_EQ(help["activeParameter"], 2);
  EXPECT_EQ(help["signatures"][0]["label"], "/line page, x, y, w, h");
  EXPECT_NE(help["signatures"][0]["documentation"]["value"].get<std::string>().find("lacks 2 arguments"),
            std::string::npos);
  Json links = s.Request("textDocument/documentLink", params)["result"];
  ASSERT_EQ(links.size(), 1u);
  // "sub.qrs" leads to the file stored as Sub.QRS.
  EXPECT_EQ(links[0]["target"], "file:///g/Sub.QRS");  // found in any letter case
}

TEST(LspQuestions, PositionsPastTheTextAreAnsweredWithoutHarm) {
  Session s;
  s.Initialize();
  s.Open("/g/a.qrs", "/msg 1\r\n");
  // Positions past the line's end, past the last line, and negative ones must each be answered
  // without an error member.
  for (auto [line, character] : {std::pair{0, 999}, {99, 0}, {-1, -1}})
    for (const char* method : {"textDocument/hover", "textDocument/definition", "textDocument/completion",
                               "textDocument/signatureHelp", "textDocument/references"})
      EXPECT_FALSE(s.Request(method, {{"textDocument", {{"uri", "file:///g/a.qrs"}}},
                                      {"position", {{"line", line}, {"character", character}}}})
                       .contains("error"))
          << method;
}

}  // namespace
}  // namespace quorel::lsp
