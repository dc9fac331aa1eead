-- The same work as arith.qrs.
local s = 0
for i = 1, 10000000 do s = (s * 3 + i) % 1001 end
print(s)
