-- The same work as sort.qrs (Lua's tables count from 1).
local a = {}
local x = 1
for i = 1, 2000 do
  x = (x * 1103 + 12345) % 65536
  a[i] = x
end
for i = 1, 1999 do
  for j = 1, 2000 - i do
    local k = j + 1
    if a[j] > a[k] then
      local v = a[j]
      a[j] = a[k]
      a[k] = v
    end
  end
end
local t = 0
for i = 1, 2000 do t = (t * 31 + a[i]) % 1000003 end
print(t)
