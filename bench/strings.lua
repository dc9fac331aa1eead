-- The same work as strings.qrs.
local t
for k = 1, 20 do
  t = ""
  for i = 1, 16000 do t = t .. "ab" end
end
print(#t)
