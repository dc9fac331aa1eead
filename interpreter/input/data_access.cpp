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
  StoreResult(in, arg.Raw(), FieldValue(ReadDataField(f)));
}

void CmdWrite(Interp& in, Arg arg, int) {
  ScriptValue value = Eval(in, arg);
  if (DataFileState(in) != 2)
    RaiseScriptError(u"どの外部ファイルにデータを書き込むか指定されていません。");
  RequireVariable(arg.Raw());
  Text shown = value.isString ? value.text : SignedNumberText(value.number);
  std::string line = cp932::encode(shown) + "\r\n";
  if (std::fwrite(line.data(), 1, line.size(), in.dataFile->file) != line.size())
    ThrowFileFault(errno, true);
}

void CmdClose(Interp& in, Arg, int) {
  if (DataFileState(in) == 0) RaiseScriptError(u"外部ファイルは開いていません。");
  if (!in.dataFile->Close()) ThrowFileFault(errno, true);
}

}  // namespace quorel
