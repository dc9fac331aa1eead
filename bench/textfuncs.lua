-- The same work as textfuncs.qrs.
local t = ""
for k = 1, 50 do t = t .. "the quick brown fox jumps over a lazy dog " end
local n, u, s = 0, "", ""
for i = 1, 200000 do
  local p = i % 1900 + 1
  local w = string.sub(t, p, p + 4)
  local l = #w
  local f = string.find(w, "o", 1, true) or 0
  local c = string.byte(w, 1)
  local d = string.char(c + 1)
  u = string.upper(d)
  s = " " .. tostring(f)
  n = n + l + f + c
end
print(n .. u .. tonumber(s))
