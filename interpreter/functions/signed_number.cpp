#include "functions/signed_number.h"

namespace quorel {

// NumberText writes fractions with their leading zero: 0.5 becomes " 0.5".
Text SignedNumberText(double n) {
  Text t = NumberText(n);
  if (t[0] != u'-') t.insert(0, 1, u' ');
  return t;
}

}  // namespace quorel
