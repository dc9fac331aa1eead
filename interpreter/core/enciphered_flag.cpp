/*
 * Returns 1 when the path's file name ends in ".qrx", in any letter case, and 0 otherwise.
 */
#include "core/startup.h"

namespace quorel {

int EncipheredFlagFor(const Text& path) {
  size_t slash = path.rfind(u'/');
  size_t nameStart = slash == Text::npos ? 0 : slash + 1;
  size_t dot = path.rfind(u'.');
  // A dot that lies in a folder name, before the last slash, is no extension.
  if (dot == Text::npos || dot < nameStart) return 0;
  return LowerCase(TextView(path).substr(dot)) == u".qrx" ? 1 : 0;
}

}  // namespace quorel
