// The page-number rule shared by every command that takes a page.
#pragma once
#include <cstdint>

#include "core/interp.h"

namespace quorel {

// Raises the page-number message for a page outside 0 to 7.
void CheckPage(int32_t page);
Pages& PagesOf(Interp& in);

}  // namespace quorel
