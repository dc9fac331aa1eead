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
  QRect written = TransferBlock(pages.Image(from), source, pages.Image(to), target, op);
  pages.RefreshArea(to, written);
}

// The two passes of a masked copy: the mask ORed in, then the picture ANDed in.
void MaskedTransfer(Pages& pages, int picture, int mask, Block source, int to, Block target) {
  QRect first = TransferBlock(pages.Image(mask), source, pages.Image(to), target, RasterOp::kOr);
  QRect second = TransferBlock(pages.Image(picture), source, pages.Image(to), target, RasterOp::kAnd);
  pages.RefreshArea(to, first.united(second));
}

}  // namespace

void CmdCopy(Interp& in, Arg arg, int) {
  int16_t from = EvalInt16(in, arg);
  Block source = ReadPosition(in);
  ReadSize(in, source);
  int16_t to = EvalInt16(in, NextArg(in));
  Block target = ReadPosition(in);
  target.width = source.width;
  target.height = source.height;
  CheckPage(from);
  CheckPage(to);
  Transfer(PagesOf(in), from, source, to, target, RasterOp::kCopy);
}

void CmdScopy(Interp& in, Arg arg, int) {
  int16_t from = EvalInt16(in, arg);
  Block source = ReadPosition(in);
  ReadSize(in, source);
  int16_t to = EvalInt16(in, NextArg(in));
  Block target = ReadPosition(in);
  ReadSize(in, target);
  CheckPage(from);
  CheckPage(to);
  Transfer(PagesOf(in), from, source, to, target, RasterOp::kCopy);
}

void CmdMcopy(Interp& in, Arg arg, int) {
  int16_t picture = EvalInt16(in, arg);
  int16_t mask = EvalInt16(in, NextArg(in));
  Block source = ReadPosition(in);
  ReadSize(in, source);
  int16_t to = EvalInt16(in, NextArg(in));
  Block target = ReadPosition(in);
  target.width = source.width;
  target.height = source.height;
  CheckPage(picture);
  CheckPage(mask);
  CheckPage(to);
  MaskedTransfer(PagesOf(in), picture, mask, source, to, target);
}

void CmdMscopy(Interp& in, Arg arg, int) {
  int16_t picture = EvalInt16(in, arg);
  int16_t mask = EvalInt16(in, NextArg(in));
  Block source = ReadPosition(in);
  ReadSize(in, source);
  int16_t to = EvalInt16(in, NextArg(in));
  Block target = ReadPosition(in);
  ReadSize(in, target);
  CheckPage(picture);
  CheckPage(mask);
  CheckPage(to);
  MaskedTransfer(PagesOf(in), picture, mask, source, to, target);
}

}  // namespace quorel
