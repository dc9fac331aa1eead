-- The same work as sprites.qrs, on pages held as arrays of 0xRRGGBB pixels.
local W, H = 400, 300
local function page(w, h, colour)
  local p = {}
  for i = 1, w * h do p[i] = colour end
  return p
end
local function boxf(p, w, x, y, bw, bh, colour)
  for j = y, y + bh - 1 do
    for i = x, x + bw - 1 do p[j * w + i + 1] = colour end
  end
end
local screen, back, bg = page(W, H, 0), page(W, H, 0), page(W, H, 0x000080)
local pic, mask = page(32, 32, 0xFFFFFF), page(32, 32, 0)
boxf(pic, 32, 8, 8, 16, 16, 0xC82828)
boxf(mask, 32, 8, 8, 16, 16, 0xFFFFFF)
for f = 1, 100 do
  table.move(bg, 1, W * H, 1, back)
  for k = 0, 999 do
    local x = (k * 37 + f) % 368
    local y = (k * 53 + f) % 268
    for j = 0, 31 do
      local d = (y + j) * W + x + 1
      local s = j * 32 + 1
      for i = 0, 31 do
        back[d + i] = (back[d + i] | mask[s + i]) & pic[s + i]
      end
    end
  end
  table.move(back, 1, W * H, 1, screen)
end
local sum = 0
for p = 0, 9 do
  local c = screen[(p * 29 + 5) * W + p * 40 + 3 + 1]
  sum = sum + (c >> 16) + ((c >> 8) & 255) + (c & 255)
end
print(sum)
