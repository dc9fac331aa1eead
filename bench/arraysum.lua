-- The same work as arraysum.qrs (Lua's tables count from 1).
local a = {}
for i = 1, 9000 do a[i] = (i - 1) * 7 % 100 end
local t = 0
for k = 1, 300 do
  for i = 2, 9000 do
    local h = i - 1
    t = (t + a[h]) * a[i] % 1000
  end
end
print(t)
