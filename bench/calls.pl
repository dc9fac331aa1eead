# The same work as calls.qrs.
use strict; use warnings;
my $n = 0; my $s = "";
sub step { my ($i) = @_; $n = ($n + $i) % 7; $s .= "x" if $i % 1000 == 0; }
for my $i (1 .. 300000) { step($i); }
print " ", $n + length($s), "\n";
