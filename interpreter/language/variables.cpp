#include "language/variables.h"

#include <algorithm>

#include "core/faults.h"

namespace quorel {

namespace {
const char16_t* const kReservedNames[kReservedCount] = {u"$@rval", u"$@gval", u"$@bval",
                                                        u"$@form", u"$@stat", u"$@temp"};
}

VariableTable::VariableTable() : values_(kMaxSlots + 1), places_(kMaxNames + 1) {
  names_.reserve(64);
  for (int32_t k = 1; k <= kReservedCount; ++k) {
    slotCount_ = k;
    DeclareVariable(kReservedNames[k - 1], 0);
    Set(k, (k == kSlotForm || k == kSlotTemp) ? ScriptValue::String(u"") : ScriptValue{});
  }
}

void VariableTable::ResetToReserved() {
  // The reserved names keep their entries in the index; only the names declared after
  // them leave it (a name declared twice is indexed at its first declaration).
  for (size_t i = kReservedCount; i < names_.size(); ++i) {
    auto it = plainIndex_.find(TextView(names_[i].name));
    if (it != plainIndex_.end() && it->second == static_cast<int32_t>(i) + 1) plainIndex_.erase(it);
  }
  names_.resize(kReservedCount);
  std::fill(places_.begin() + kReservedCount + 1, places_.end(), Place{});
  arrayIndex_.clear();
  // Slots are handed out in order and none past the last one is written: the rest are empty still.
  for (int32_t slot = kReservedCount + 1; slot <= slotCount_; ++slot) Set(slot, ScriptValue{});
  slotCount_ = kReservedCount;
}

void VariableTable::Set(int32_t slot, ScriptValue&& value) {
  ScriptValue& old = values_[slot];
  int64_t held = heldText_ - static_cast<int64_t>(old.text.size()) + static_cast<int64_t>(value.text.size());
  if (held > kMaxHeldText) OverBudget();
  old = std::move(value);
  heldText_ = held;
}

void VariableTable::OverBudget() { ThrowFault(kFaultOutOfMemory); }

int32_t VariableTable::FindPlain(TextView name) const {
  auto it = plainIndex_.find(name);
  return it == plainIndex_.end() ? 0 : names_[it->second - 1].firstSlot;
}

int32_t VariableTable::FindArray(TextView key) const {
  auto it = arrayIndex_.find(key);
  return it == arrayIndex_.end() ? 0 : it->second;
}

int32_t VariableTable::FindElement(TextView key, int64_t index) const {
  int32_t entry = FindArray(key);
  return entry == 0 ? 0 : ElementSlot(entry, index);
}

int32_t VariableTable::FindVariable(TextView reference) const {
  size_t bracket = reference.find(u'[');
  if (bracket == TextView::npos) return FindPlain(reference);
  int32_t index = RoundToInt32(LeadingNumber(reference.substr(bracket + 1)));
  return FindElement(reference.substr(0, bracket + 1), index);
}

void VariableTable::DeclareVariable(Text name, int32_t count) {
  if (NameCount() >= kMaxNames) throw ScriptErrorRaised{u"変数用領域が不足しています"};
  int32_t position = NameCount() + 1;
  if (count > 0) {
    // An array is found by the part of its name from the first "$" on.
    Text entryName = DecimalText(count) + name + u"[";
    arrayIndex_.emplace(name + u"[", position);
    names_.push_back({std::move(entryName), slotCount_, count});
  } else {
    plainIndex_.emplace(name, position);
    names_.push_back({std::move(name), slotCount_, 0});
  }
  places_[position] = {slotCount_, count > 0 ? count : 0};
}

}  // namespace quorel
