/*
 * Turns fault numbers into their message texts and throws them as RuntimeFault values.
 */
#include "core/faults.h"

namespace quorel {

Text FaultDescription(int number) {
  switch (number) {
    case kFaultInvalidArgument: return u"プロシージャの呼び出し、または引数が不正です。";
    case kFaultOverflow: return u"オーバーフローしました。";
    case kFaultIndexOutOfRange: return u"インデックスが有効範囲にありません。";
    case kFaultTypeMismatch: return u"型が一致しません。";
    case kFaultFileNotFound: return u"ファイルが見つかりません。";
    case kFaultDeviceIo: return u"デバイス I/O エラーです。";
    case kFaultDiskFull: return u"ディスクの空き容量が不足しています。";
    case kFaultPermissionDenied: return u"書き込みできません。";
    case kFaultFileIo: return u"パス名が無効です。";
    case kFaultPathNotFound: return u"パスが見つかりません。";
    case kFaultOutOfMemory: return u"メモリが不足しています。";
    // Any number without its own case, kFaultPlatform among them, gets this general text.
    default: return u"アプリケーション定義またはオブジェクト定義のエラーです。";
  }
}

void ThrowFault(int number) { throw RuntimeFault{number, FaultDescription(number)}; }
// Keeps the caller's description in place of the one FaultDescription would give.
void ThrowFault(int number, Text description) { throw RuntimeFault{number, std::move(description)}; }

}  // namespace quorel
