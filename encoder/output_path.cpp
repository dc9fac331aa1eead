/*
 * Swaps the file name's extension for qrx, looking for a dot only after the last slash.
 */
#include "output_path.h"

namespace encoder {

std::string OutputPathFor(const std::string& source) {
  size_t slash = source.rfind('/');
  size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = source.rfind('.');
  if (dot == std::string::npos || dot < nameStart) return source + ".qrx";
  return source.substr(0, dot + 1) + "qrx";
}

}  // namespace encoder
