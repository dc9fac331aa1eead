// Whether a picture file holds all the data of its first picture: some decoders
// fill a truncated picture up silently.
#pragma once
#include <string_view>

namespace quorel {

// Bitmaps, GIF, icons, JPEG and PNG are checked, told apart by their first bytes;
// other files count as complete.
bool PictureComplete(std::string_view bytes);

}  // namespace quorel
