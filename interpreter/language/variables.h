// The variable table: 10000 value slots, up to 10000 names, six reserved variables.
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "language/value.h"

namespace quorel {

constexpr int32_t kMaxSlots = 10000;
constexpr int32_t kMaxNames = 10000;
constexpr int32_t kReservedCount = 6;
// All text held by variables and array elements together, in characters.
constexpr int64_t kMaxHeldText = int64_t{1} << 30;

enum ReservedSlot : int32_t {
  kSlotRval = 1, kSlotGval = 2, kSlotBval = 3, kSlotForm = 4, kSlotStat = 5, kSlotTemp = 6,
};

struct NameEntry {
  Text name;          // "$x", "$@rval", or "N$arr[" for an array of N elements
  int32_t firstSlot;  // the slot of the value, or of element 0
  int32_t count;      // elements of an array, 0 for a plain variable
};

// Told of every value stored by an assignment or a command (the trace).
class StoreWatcher {
 public:
  virtual ~StoreWatcher() = default;
  virtual void Stored(const Text& variable, const ScriptValue& value) = 0;
};

class VariableTable {
 public:
  VariableTable();

  // Back to the six reserved variables with their current values.
  void ResetToReserved();

  // Slot of a plain variable ("$x") or of an element (key "$x[" and index); 0 when none.
  int32_t FindPlain(TextView name) const;
  int32_t FindElement(TextView key, int64_t index) const;
  // The entry of an array by its key "$x[", 0 when none; entries never move.
  int32_t FindArray(TextView key) const;
  // The slot of an element of the array at an entry, 0 when the index is outside.
  [[gnu::always_inline]] int32_t ElementSlot(int32_t entry, int64_t index) const {
    const Place& p = places_[entry];
    if (static_cast<uint64_t>(index) >= static_cast<uint64_t>(p.count)) return 0;
    return p.firstSlot + static_cast<int32_t>(index);
  }
  // The table's own lookup form: "$x" or "$x[" followed by an index text.
  int32_t FindVariable(TextView reference) const;

  // Appends a name bound to the current slot count (count = elements, 0 for plain).
  // Raises the script error when all name entries are in use.
  void DeclareVariable(Text name, int32_t count);

  const ScriptValue& Slot(int32_t slot) const { return values_[slot]; }
  // Puts a value into a slot; text beyond the total budget is fault 7. The budget
  // counts the characters of every slot's text, shared or not.
  void Set(int32_t slot, ScriptValue&& value);
  // Puts a copy of a value into a slot: a string's characters are shared, not copied.
  void Assign(int32_t slot, const ScriptValue& value) {
    ScriptValue& old = values_[slot];
    if (!value.isString && !old.isString) {
      old.number = value.number;
      return;
    }
    int64_t held = heldText_ - static_cast<int64_t>(old.text.size()) + static_cast<int64_t>(value.text.size());
    if (held > kMaxHeldText) OverBudget();
    old = value;
    heldText_ = held;
  }
  // Overwrites a slot that holds a number with a number.
  void SetNumber(int32_t slot, double n) { values_[slot].number = n; }
  // Appends to the text a slot holds, within the length and total limits: in place
  // when the slot holds its characters alone and has room for more.
  void AppendText(int32_t slot, TextView more) {
    SharedText& text = values_[slot].text;
    if (text.size() + more.size() > kMaxStringLength || heldText_ + static_cast<int64_t>(more.size()) > kMaxHeldText)
      OverBudget();
    text.append(more);
    heldText_ += static_cast<int64_t>(more.size());
  }
  // Makes a slot hold the string of `n` characters that fill(out) writes, in the
  // slot's own room when it holds its characters alone (SharedText::Build says
  // what `fill` may read); beyond the total budget is fault 7.
  template <typename Fill>
  void BuildText(int32_t slot, size_t n, Fill&& fill) {
    ScriptValue& v = values_[slot];
    int64_t held = heldText_ - static_cast<int64_t>(v.text.size()) + static_cast<int64_t>(n);
    if (held > kMaxHeldText) OverBudget();
    v.text.Build(n, fill);
    v.isString = true;
    v.number = 0;
    heldText_ = held;
  }
  int64_t HeldText() const { return heldText_; }

  int32_t NameCount() const { return static_cast<int32_t>(names_.size()); }
  int32_t SlotCount() const { return slotCount_; }
  void SetSlotCount(int32_t n) { slotCount_ = n; }
  const NameEntry& Entry(int32_t index) const { return names_[index - 1]; }

  StoreWatcher* Watcher() const { return watcher_; }
  void Watch(StoreWatcher* watcher) { watcher_ = watcher; }

 private:
  [[noreturn]] static void OverBudget();

  std::vector<ScriptValue> values_;  // index 0 unused
  std::vector<NameEntry> names_;
  // Each entry's first slot and element count by its position (0 unused), eight bytes
  // apart for the element reads.
  struct Place {
    int32_t firstSlot = 0;
    int32_t count = 0;
  };
  std::vector<Place> places_;
  // Looked up by a TextView without making a Text of it.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(TextView t) const { return std::hash<TextView>{}(t); }
  };
  using NameIndex = std::unordered_map<Text, int32_t, NameHash, std::equal_to<>>;
  NameIndex plainIndex_;  // name -> entry position (first declared)
  NameIndex arrayIndex_;  // "$x[" -> entry position
  int32_t slotCount_ = 0;
  int64_t heldText_ = 0;  // characters held by all slots
  StoreWatcher* watcher_ = nullptr;
};

}  // namespace quorel
