-- A save loop: the file written anew with ten lines, 1000 times, then read back.
local name = "/tmp/quorel-bench-saves-lua.txt"
for r = 1, 1000 do
  local f = io.open(name, "wb")
  for _ = 1, 10 do f:write(" " .. r .. "\r\n") end
  f:close()
end
local f = io.open(name, "rb")
local v = tonumber(f:read("l"))
f:close()
print(v)
