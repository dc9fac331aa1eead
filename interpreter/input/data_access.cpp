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

// The text in code page 932 (a character it lacks as "?") and CR LF, appended to
// the file in one write, so that an end by a signal keeps whole lines only.
void WriteLine(DataFile& data, TextView text) {
  std::string& bytes = data.line;
  bytes.clear();
  for (char16_t c : text) {
    uint8_t code[2];
    int n = cp932::encodeChar(c, code);
    if (n == 0) code[n++] = '?';
    bytes.append(reinterpret_cast<const char*>(code), static_cast<size_t>(n));
  }
  bytes += "\r\n";
  int error = 0;
  if (!data.writer.Write(bytes.data(), bytes.size(), error)) ThrowFileFault(error, true);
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
    WriteLine(*in.dataFile, value.text);
  } else {
    WriteLine(*in.dataFile, SignedNumberText(value.number));
  }
}

void CmdClose(Interp& in, Arg, int) {
  if (DataFileState(in) == 0) RaiseScriptError(u"外部ファイルは開いていません。");
  CloseDataFile(in);
}

}  // namespace quorel
