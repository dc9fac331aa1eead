/*
 * Maps a system error number to a RuntimeFault. Related errors share one fault, only access
 * denials use `writing` to pick their text, and any unlisted number becomes a device I/O fault.
 */
#include "input/file_faults.h"

#include <cerrno>

#include "core/faults.h"

namespace quorel {

void ThrowFileFault(int error, bool writing) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      ThrowFault(kFaultPathNotFound);
    case EACCES:
    case EPERM:
    case EROFS:
      ThrowFault(kFaultPermissionDenied, writing ? u"書き込みできません。" : u"アクセスできません。");
    case EISDIR:
      ThrowFault(kFaultFileIo);
    case EINVAL:
    case ENAMETOOLONG:
    case EILSEQ:
      ThrowFault(52, u"ファイル名または番号が不正です。");
    case ENOSPC:
    case EDQUOT:
      ThrowFault(kFaultDiskFull);
    case EMFILE:
    case ENFILE:
      ThrowFault(67, u"ファイルが多すぎます。");
    default:
      ThrowFault(kFaultDeviceIo);
  }
}

}  // namespace quorel
