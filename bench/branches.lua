-- The same work as branches.qrs (Lua's tables count from 1).
local w = {"apple", "banana", "cherry", "damson"}
local a, b, c, d = 0, 0, 0, 0
for i = 1, 1000000 do
  local k = i % 4
  local s = w[k + 1]
  if s == "apple" then
    a = a + 1
  elseif s == "banana" then
    b = b + 2
  elseif s == "cherry" then
    c = c + 3
  else
    d = d + 4
  end
end
print(a + b + c + d)
