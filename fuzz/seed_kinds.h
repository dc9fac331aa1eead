// The first byte of an expression or text input chooses what the rest is; the
// seeds use these letters, the targets take any byte by its remainder.
#pragma once

namespace fuzzseed {

enum ExpressionKind : char { kCondition = 'c', kAssignment = 'a', kExpression = 'e' };  // % 3: 0, 1, 2
constexpr int kExpressionKinds = 3;

enum TextMode : char { kCodePage = 'p', kUtf8 = 'u', kDataFile = 'r', kPieces = 'k' };  // % 4: 0, 1, 2, 3
constexpr int kTextModeCount = 4;
// The modes a script's bytes are seeded for.
constexpr char kTextModes[] = {kCodePage, kUtf8, kPieces};

}  // namespace fuzzseed
