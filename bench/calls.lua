-- The same work as calls.qrs.
local n = 0
local function step(i)
  if i % 3 == 0 then n = n + 1 end
end
for i = 1, 3000000 do step(i) end
print(n)
