-- The same work as text.qrs as far as a language without a drawing surface
-- goes: the lines are built and placed on a page held as a table of rows.
local n = 0
local back, screen = {}, {}
for f = 1, 200 do
  for r = 1, 20 do back[r] = "" end
  for k = 0, 19 do
    back[k + 1] = "frame " .. f .. " line " .. k
    n = n + 1
  end
  table.move(back, 1, 20, 1, screen)
end
print(n)
