// Where a skip over a block stops, once found.
#pragma once
#include <cstdint>

namespace quorel {

// The piece the skip stops on, the line ends passed on the way, and the pieces
// that do nothing right behind it with their line ends.
struct BlockSkip {
  int32_t to = 0;
  int32_t lines = 0;
  int32_t passOver = 0;
  int32_t passLines = 0;
};

}  // namespace quorel
