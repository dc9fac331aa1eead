// Jumps to labels and subroutines: /go, /gosub, /ret.
#include "core/commands.h"
#include "core/run.h"
#include "language/flow.h"
#include "language/statement_cache.h"

namespace quorel {

namespace {

// A jump's label text and the label it finds in the loaded script.
struct JumpForm {
  Text name;
  int32_t label;  // index in in.labels, -1 when there is none
};

// Removes a single trailing "}" only, so "a}}" keeps one.
void DropClosingBrace(Text& text) {
  if (!text.empty() && text.back() == u'}') text.pop_back();
}

// An empty name becomes "*"; a name already starting with "*" is left as it is.
void PrefixStar(Text& text) {
  if (text.empty() || text[0] != u'*') text.insert(text.begin(), u'*');
}

}  // namespace

// Blanks go first, so a "}" before trailing blanks is still dropped: " a} " becomes "a}", then
// "a", then "*a".
Text GoLabelName(TextView raw) {
  Text name = StripSpaces(raw);
  DropClosingBrace(name);
  PrefixStar(name);
  return name;
}

// /gosub adds its "*" before the blanks are removed, then jumps as /go does.
Text GosubLabelName(TextView raw) {
  Text name(raw);
  DropClosingBrace(name);
  PrefixStar(name);
  // Strips the blanks, then drops any "}" that trailing blanks hid from the first drop.
  return GoLabelName(name);
}

namespace {

// A missing label is kept as -1 rather than raised here, so the error comes from JumpTo only when
// the jump runs.
JumpForm Resolve(const Interp& in, Text name) {
  auto found = in.labelIndex.find(name);
  return {std::move(name), found == in.labelIndex.end() ? -1 : found->second};
}

void JumpTo(Interp& in, const JumpForm& jump) {
  if (jump.label < 0) RaiseScriptError(jump.name + u"というラベルは存在しません");
  const Label& label = in.labels[jump.label];
  in.sourceLine = label.line;
  in.pieceCursor = label.piece;
}

}  // namespace

// Resolved once against the loaded labels and kept in the statement, so running it needs no
// lookup.
void PrepareJump(const Interp& in, const Statement& st, bool gosub) {
  Text name = gosub ? GosubLabelName(st.argText) : GoLabelName(st.argText);
  st.extra = std::make_shared<const JumpForm>(Resolve(in, std::move(name)));
}

void CmdGo(Interp& in, Arg arg, int) {
  std::shared_ptr<const void> keep;
  JumpTo(in, CachedForm<JumpForm>(in, arg, keep, [&](const Text& raw) {
    return Resolve(in, GoLabelName(raw));
  }));
}

namespace {

// The depth is checked before pushing; the pushed cursor and line are the return point that CmdRet
// restores.
void Gosub(Interp& in, const JumpForm& jump) {
  if (static_cast<int>(in.gosubStack.size()) >= kMaxGosubDepth)
    RaiseScriptError(u"サブルーチンの構造が深すぎます。\rサブルーチンの構造は最大" +
                     DecimalText(kMaxGosubDepth) + u"階層です。");
  in.gosubStack.push_back({in.pieceCursor, in.sourceLine});
  JumpTo(in, jump);
}

}  // namespace

void CmdGosub(Interp& in, Arg arg, int) {
  std::shared_ptr<const void> keep;
  Gosub(in, CachedForm<JumpForm>(in, arg, keep, [&](const Text& raw) { return Resolve(in, GosubLabelName(raw)); }));
}

// Without a kept form, the command handlers build one through CachedForm.
void RunJumpStatement(Interp& in, const Statement& st, bool gosub) {
  if (!st.extra) {
    return gosub ? CmdGosub(in, ArgOf(st), 0) : CmdGo(in, ArgOf(st), 0);
  }
  const JumpForm& jump = *static_cast<const JumpForm*>(st.extra.get());
  return gosub ? Gosub(in, jump) : JumpTo(in, jump);
}

void CmdRet(Interp& in, Arg, int) {
  // `back` refers into the stack, so it is read before pop_back.
  if (in.gosubStack.empty()) RaiseScriptError(u"/retの戻り先がありません。");
  const GosubEntry& back = in.gosubStack.back();
  in.pieceCursor = back.cursor;
  in.sourceLine = back.line;
  in.gosubStack.pop_back();
}

}  // namespace quorel
