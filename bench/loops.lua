-- The same work as loops.qrs (left to right: (a + i) * 3 % 1000).
local sum = 0
local a = {}
for j = 1, 1000 do a[j] = 0 end
for i = 1, 2000 do
  for j = 1, 1000 do
    a[j] = (a[j] + i) * 3 % 1000
    if a[j] > 500000 then
      a[j] = a[j] - 500000
      sum = sum + 1
    end
  end
end
print(sum)
