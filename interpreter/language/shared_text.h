// The characters of a string value. Copies of a value share its characters until
// one of them changes: a copy costs a count, and a change to characters that
// another holder sees gives the changed text characters of its own first.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace quorel {

using Text = std::u16string;
using TextView = std::u16string_view;

class SharedText {
 public:
  SharedText() = default;
  SharedText(TextView text) { assign(text); }
  SharedText(const Text& text) : SharedText(TextView(text)) {}
  SharedText(const char16_t* text) : SharedText(TextView(text)) {}
  SharedText(const SharedText& other) noexcept : block_(other.block_) { Hold(block_); }
  SharedText(SharedText&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  SharedText& operator=(const SharedText& other) noexcept {
    Hold(other.block_);
    Drop(std::exchange(block_, other.block_));
    return *this;
  }
  SharedText& operator=(SharedText&& other) noexcept {
    if (this != &other) Drop(std::exchange(block_, std::exchange(other.block_, nullptr)));
    return *this;
  }
  ~SharedText() { Drop(block_); }

  size_t size() const { return block_ ? block_->size : 0; }
  bool empty() const { return size() == 0; }
  const char16_t* data() const { return block_ ? Chars(block_) : u""; }
  char16_t operator[](size_t i) const { return data()[i]; }
  TextView view() const { return TextView(data(), size()); }
  operator TextView() const { return view(); }
  Text str() const { return Text(view()); }
  int compare(TextView other) const { return view().compare(other); }
  friend bool operator==(const SharedText& a, const SharedText& b) { return a.view() == b.view(); }
  friend bool operator==(const SharedText& a, TextView b) { return a.view() == b; }
  friend bool operator==(const SharedText& a, const Text& b) { return a.view() == TextView(b); }
  friend bool operator==(const SharedText& a, const char16_t* b) { return a.view() == TextView(b); }

  // Whether these characters are seen by this holder alone.
  bool unique() const { return !block_ || block_->holders == 1; }
  // Characters that can be written in place; the holders of the same characters.
  size_t capacity() const { return block_ ? block_->capacity : 0; }
  uint32_t holders() const { return block_ ? block_->holders : 0; }

  void clear() { Drop(std::exchange(block_, nullptr)); }
  // Becomes `text`, which may lie in these characters.
  void assign(TextView text) {
    Build(text.size(), [&](char16_t* out) { std::memmove(out, text.data(), text.size() * sizeof(char16_t)); });
  }
  // Appends `more`, which may lie in these characters; in place while this holder
  // is alone and the room suffices, the room growing by doubling otherwise.
  void append(TextView more) {
    if (block_ && block_->holders == 1 && block_->capacity - block_->size >= more.size()) {
      char16_t* to = Chars(block_) + block_->size;
      if (more.size() <= 8) {  // a few characters put in without a call
        for (char16_t c : more) *to++ = c;
      } else {
        std::char_traits<char16_t>::copy(to, more.data(), more.size());
      }
      block_->size += more.size();
      return;
    }
    AppendElsewhere(more);
  }
  // Becomes the `n` characters that fill(out) writes: into this holder's own room
  // when it is alone and large enough, else into new room. `fill` may read these
  // characters only through another holder (a copy of the value it reads from),
  // which keeps them apart from the room it writes.
  template <typename Fill>
  void Build(size_t n, Fill&& fill) {
    if (!(block_ && block_->holders == 1 && block_->capacity >= n)) {
      if (n == 0) return clear();
      Block* fresh = Allocate(n, n);
      fill(Chars(fresh));
      fresh->size = n;
      Drop(std::exchange(block_, fresh));
      return;
    }
    fill(Chars(block_));
    block_->size = n;
  }

 private:
  struct Block {
    size_t size;
    size_t capacity;
    uint32_t holders;
  };
  static char16_t* Chars(Block* b) { return reinterpret_cast<char16_t*>(b + 1); }
  static Block* Allocate(size_t capacity, size_t size);
  static void Hold(Block* b) {
    if (b) ++b->holders;
  }
  static void Drop(Block* b) {
    if (b && --b->holders == 0) Free(b);
  }
  static void Free(Block* b);
  void AppendElsewhere(TextView more);

  Block* block_ = nullptr;  // null for the empty text
};

}  // namespace quorel
