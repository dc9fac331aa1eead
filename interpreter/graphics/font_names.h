// Font names as Windows scripts write them, mapped to the installed Japanese faces.
#pragma once
#include "language/value.h"

namespace quorel {

// The installed face closest to a Windows face name: fixed-width faces stay fixed-width
// and mincho faces mincho. Names it does not know come back unchanged.
Text InstalledFace(TextView face);

}  // namespace quorel
