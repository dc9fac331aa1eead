// The run-time fault of a failed file operation.
#pragma once

namespace quorel {

// Throws the RuntimeFault for a system error number; `writing` picks the text
// of a denied access.
[[noreturn]] void ThrowFileFault(int error, bool writing);

}  // namespace quorel
