// Windows virtual-key numbers, as scripts know them, for this platform's keys.
#pragma once
#include <Qt>
#include <vector>

namespace quorel {

// The key numbers of an X keysym: the unshifted symbol of a key, and its shifted one
// to tell apart keys that share the unshifted one. `japanese` selects the punctuation
// keys of a Japanese keyboard. A modifier has two numbers (Shift: 16 and 160 or 161).
std::vector<int> VirtualKeysOfKeysym(unsigned long sym, unsigned long shifted, bool japanese);

// 1 left, 2 right, 4 middle, 5 and 6 the extra buttons; 0 for any other.
int VirtualKeyOfButton(Qt::MouseButton button);

}  // namespace quorel
