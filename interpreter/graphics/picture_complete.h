// Whether a picture file holds all the data of its first picture: the decoders
// fill a truncated picture up silently.
#pragma once
#include <QByteArray>

namespace quorel {

// `format` is the decoder's name for the file's format (bmp, gif, ico, jpeg, png);
// other formats count as complete.
bool PictureComplete(const QByteArray& format, const QByteArray& bytes);

}  // namespace quorel
