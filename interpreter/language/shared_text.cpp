/*
 * Allocates each counted block with its characters right after the header, frees it, and appends
 * by copying the old and the new characters into a fresh block.
 */
#include "language/shared_text.h"

#include <algorithm>
#include <new>

namespace quorel {

SharedText::Block* SharedText::Allocate(size_t capacity, size_t size) {
  // Rounds capacity up to a multiple of four, so 5 becomes 8, 8 stays 8 and 0 stays 0.
  capacity = (capacity + 3) & ~size_t{3};  // the allocator's own granule
  void* memory = ::operator new(sizeof(Block) + capacity * sizeof(char16_t));
  return new (memory) Block{size, capacity, 1};
}

void SharedText::Free(Block* b) { ::operator delete(b); }

void SharedText::AppendElsewhere(TextView more) {
  size_t size = this->size();
  size_t needed = size + more.size();
  if (needed == size) return;
  // The room at least doubles: appending 1 character to 10 gives capacity max(11, 20) = 20.
  Block* fresh = Allocate(std::max(needed, 2 * size), needed);
  std::memcpy(Chars(fresh), data(), size * sizeof(char16_t));
  std::memcpy(Chars(fresh) + size, more.data(), more.size() * sizeof(char16_t));  // `more` may lie in the old room
  // The old block is dropped only after both copies, since `more` may point into it.
  Drop(std::exchange(block_, fresh));
}

}  // namespace quorel
