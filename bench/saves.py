# A save loop: the file written anew with ten lines, 1000 times, then read back.
name = "/tmp/quorel-bench-saves-py.txt"
for r in range(1, 1001):
    with open(name, "wb") as f:
        for _ in range(10):
            f.write((" %d\r\n" % r).encode())
with open(name, "rb") as f:
    v = int(f.readline())
print(v)
