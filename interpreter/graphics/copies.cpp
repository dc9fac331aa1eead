// /copy, /scopy, /mcopy and /mscopy: page-to-page copies, plain, scaled and masked.
#include "core/commands.h"
#include "core/run.h"
#include "graphics/block_transfer.h"
#include "graphics/page_rule.h"
#include "graphics/pages.h"

namespace quorel {

namespace {

Block ReadPosition(Interp& in) {
  int16_t x = EvalInt16(in, NextArg(in));
  int16_t y = EvalInt16(in, NextArg(in));
  return Block{x, y, 0, 0};
}

void ReadSize(Interp& in, Block& block) {
  block.width = EvalInt16(in, NextArg(in));
  block.height = EvalInt16(in, NextArg(in));
}

// Copies with one raster operation, then refreshes what changed on page 0.
void Transfer(Pages& pages, int from, Block source, int to, Block target, RasterOp op) {
  Rect written = TransferBlock(pages.ImageOf(from), source, pages.ImageOf(to), target, op);
  pages.RefreshArea(to, written);
}

// The two passes of a masked copy: the mask ORed in, then the picture ANDed in.
void MaskedTransfer(Pages& pages, int picture, int mask, Block source, int to, Block target) {
  Rect first = TransferBlock(pages.ImageOf(mask), source, pages.ImageOf(to), target, RasterOp::kOr);
  Rect second = TransferBlock(pages.ImageOf(picture), source, pages.ImageOf(to), target, RasterOp::kAnd);
  pages.RefreshArea(to, first.United(second));
}

// The arguments every copy reads after its page numbers: the source rectangle, the
// destination page and position, and the destination size when the copy scales.
struct CopyArgs {
  Block source;
  int16_t to;
  Block target;
};

CopyArgs ReadCopyArgs(Interp& in, bool scaled) {
  CopyArgs a;
  a.source = ReadPosition(in);
  ReadSize(in, a.source);
  a.to = EvalInt16(in, NextArg(in));
  a.target = ReadPosition(in);
  if (scaled) {
    ReadSize(in, a.target);
  } else {
    a.target.width = a.source.width;
    a.target.height = a.source.height;
  }
  return a;
}

void PlainCopy(Interp& in, Arg arg, bool scaled) {
  int16_t from = EvalInt16(in, arg);
  CopyArgs a = ReadCopyArgs(in, scaled);
  CheckPage(from);
  CheckPage(a.to);
  Transfer(PagesOf(in), from, a.source, a.to, a.target, RasterOp::kCopy);
}

void MaskedCopy(Interp& in, Arg arg, bool scaled) {
  int16_t picture = EvalInt16(in, arg);
  int16_t mask = EvalInt16(in, NextArg(in));
  CopyArgs a = ReadCopyArgs(in, scaled);
  CheckPage(picture);
  CheckPage(mask);
  CheckPage(a.to);
  MaskedTransfer(PagesOf(in), picture, mask, a.source, a.to, a.target);
}

}  // namespace

void CmdCopy(Interp& in, Arg arg, int) { PlainCopy(in, arg, false); }
void CmdScopy(Interp& in, Arg arg, int) { PlainCopy(in, arg, true); }
void CmdMcopy(Interp& in, Arg arg, int) { MaskedCopy(in, arg, false); }
void CmdMscopy(Interp& in, Arg arg, int) { MaskedCopy(in, arg, true); }

}  // namespace quorel
