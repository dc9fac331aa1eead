-- The same work as scan.qrs.
local t = ""
for k = 1, 500 do t = t .. "the quick brown fox jumps over a lazy dog " end
local size = #t
local n = 0
for r = 1, 50 do
  for i = 1, size do
    local m = string.sub(t, i, i)
    if m == "o" then n = n + 1 end
  end
end
print(n)
