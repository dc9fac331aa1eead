// TEMPORARY: stands in for the picture decoder until it builds without Qt.
#include "graphics/picture_files.h"

namespace quorel {

LoadResult LoadPicture(const std::string&, Image&) { return LoadResult::kBroken; }

}  // namespace quorel
