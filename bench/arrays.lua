-- The same work as arrays.qrs (Lua's tables count from 1).
local a = {}
for i = 0, 8999 do a[i + 1] = i % 100 end
local t = 0
for k = 1, 500 do
  for i = 1, 9000 do t = t + a[i] end
end
print(t)
