// A handler's own form of its argument, worked out once per statement piece.
#pragma once
#include <memory>

#include "core/interp.h"

namespace quorel {

// The form `make` builds from the argument text, kept with the running statement.
// `keep` holds it instead when the argument is not that statement's own.
template <typename T, typename Make>
const T& CachedForm(const Interp& in, Arg arg, std::shared_ptr<const void>& keep, Make make) {
  const Statement* st = in.currentStatement;
  std::shared_ptr<const void>& slot = (st && &st->argText == arg.text) ? st->extra : keep;
  if (!slot) slot = std::make_shared<const T>(make(arg.Raw()));
  return *static_cast<const T*>(slot.get());
}

}  // namespace quorel
