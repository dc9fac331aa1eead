// /read, /write and /close on the open data file.
#include <cerrno>
#include <string>

#include "core/commands.h"
#include "core/run.h"
#include "cp932.h"
#include "functions/signed_number.h"
#include "input/data_field.h"
#include "input/datafile.h"
#include "input/file_faults.h"

namespace quorel {

namespace {

void WriteBytes(std::FILE* f, const char* bytes, size_t n) {
  if (std::fwrite(bytes, 1, n, f) != n) ThrowFileFault(errno, true);
}

// The text in code page 932 (a character it lacks as "?") and CR LF, written in
// pieces so that a long text needs no second copy.
void WriteLine(std::FILE* f, TextView text) {
  char chunk[1 << 16];
  size_t used = 0;
  for (char16_t c : text) {
    uint8_t code[2];
    int n = cp932::encodeChar(c, code);
    if (n == 0) code[n++] = '?';
    for (int k = 0; k < n; ++k) chunk[used++] = static_cast<char>(code[k]);
    if (used + 2 > sizeof chunk) {
      WriteBytes(f, chunk, used);
      used = 0;
    }
  }
  chunk[used++] = '\r';
  chunk[used++] = '\n';
  WriteBytes(f, chunk, used);
}

ScriptValue FieldValue(DataField field) {
  if (field.kind == DataField::kString) return ScriptValue::String(std::move(field.text));
  return ScriptValue::Number(field.number);
}

}  // namespace

void CmdRead(Interp& in, Arg arg, int) {
  if (DataFileState(in) != 1)
    RaiseScriptError(u"どの外部ファイルからデータを読み込むか指定されていません。");
  RequireVariable(arg.Raw());
  std::FILE* f = in.dataFile->file;
  if (AtEndOfData(f)) RaiseScriptError(u"これ以上データがありません。");
  StoreResult(in, arg, FieldValue(ReadDataField(f)));
}

void CmdWrite(Interp& in, Arg arg, int) {
  ScriptValue value = Eval(in, arg);
  if (DataFileState(in) != 2)
    RaiseScriptError(u"どの外部ファイルにデータを書き込むか指定されていません。");
  RequireVariable(arg.Raw());
  if (value.isString) {
    WriteLine(in.dataFile->file, value.text);
  } else {
    WriteLine(in.dataFile->file, SignedNumberText(value.number));
  }
}

void CmdClose(Interp& in, Arg, int) {
  if (DataFileState(in) == 0) RaiseScriptError(u"外部ファイルは開いていません。");
  if (!in.dataFile->Close()) ThrowFileFault(errno, true);
}

}  // namespace quorel
