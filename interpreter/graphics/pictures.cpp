// /pload and /picsave: picture files onto pages, pages into bitmap files.
#include <cerrno>
#include <optional>

#include "core/commands.h"
#include "core/host.h"
#include "core/run.h"
#include "graphics/block_transfer.h"
#include "graphics/page_rule.h"
#include "graphics/pages.h"
#include "graphics/picture_files.h"

namespace quorel {

namespace {

// The missing-file and too-large cases get their own messages. Broken files and anything else
// share the invalid-picture message.
Text LoadFailure(LoadResult result, TextView name) {
  switch (result) {
    case LoadResult::kMissing: return u"\"" + Text(name) + u"\"というファイルは存在しません。";
    case LoadResult::kTooLarge:
      return u"画像が大きすぎます。(読み込める画像は" + DecimalText(Pages::kMaxPixels) +
             u"ピクセルまでです)";
    default: return u"ピクチャが不正です。";
  }
}

void LoadOntoPage(Interp& in, Arg arg) {
  int16_t page = EvalInt16(in, arg);
  SharedText name = EvalText(in, NextArg(in));
  int16_t x = EvalInt16(in, NextArg(in));
  int16_t y = EvalInt16(in, NextArg(in));
  // All arguments are evaluated before the page is checked.
  CheckPage(page);
  Pages& pages = PagesOf(in);
  LoadResult result = LoadPicture(in.paths.ForReading(name).host, pages.Buffer(), pages.Jpeg());
  if (result != LoadResult::kLoaded) RaiseScriptError(LoadFailure(result, name));
  const Image& buffer = pages.Buffer();
  Block whole{0, 0, buffer.Width(), buffer.Height()};
  // The picture is copied at its full size to (x, y). The written rectangle is then painted at
  // once, together with anything pending.
  Rect written = TransferBlock(buffer, whole, pages.ImageOf(page), Block{x, y, buffer.Width(), buffer.Height()},
                               RasterOp::kCopy);
  pages.RefreshArea(page, written);
}

// Errno values not listed here become the general file I/O fault.
int FaultForErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return kFaultPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS: return kFaultPermissionDenied;
    case ENOSPC:
    case EDQUOT: return kFaultDiskFull;
    default: return kFaultFileIo;
  }
}

}  // namespace

void CmdPload(Interp& in, Arg arg, int) {
  try {
    LoadOntoPage(in, arg);
  } catch (const RuntimeFault& fault) {
    // Any run-time fault raised while loading, including a bad page, is turned into a script error
    // with the same description.
    RaiseScriptError(fault.description);
  }
}

void CmdPicsave(Interp& in, Arg arg, int) {
  int16_t page = EvalInt16(in, arg);
  SharedText name = EvalText(in, NextArg(in));
  CheckPage(page);
  std::optional<std::string> host = in.paths.ForWriting(name);
  // When the path cannot be opened for writing, the paths object supplies the errno.
  if (!host) ThrowFault(FaultForErrno(in.paths.WriteError()));
  int error = SaveBitmap(PagesOf(in).ImageOf(page), *host);
  if (error != 0) ThrowFault(FaultForErrno(error));
  // The file is recorded as created and reported to the host only after it was written without
  // error.
  in.paths.Created(*host);
  in.host->FileCommitted(*host);
}

}  // namespace quorel
