# The same work as loops.qrs.
use strict; use warnings;
my $sum = 0;
my @a = (0) x 1000;
for my $i (1 .. 2000) {
  for my $j (0 .. 999) {
    $a[$j] = ($a[$j] + $i) * 3 % 1000;
    if ($a[$j] > 500000) { $a[$j] -= 500000; $sum++; }
  }
}
print " $sum\n";
