# The same work as sort.qrs.
def main():
    a = [0] * 2000
    x = 1
    for i in range(2000):
        x = (x * 1103 + 12345) % 65536
        a[i] = x
    for i in range(1, 2000):
        for j in range(2000 - i):
            k = j + 1
            if a[j] > a[k]:
                v = a[j]
                a[j] = a[k]
                a[k] = v
    t = 0
    for i in range(2000):
        t = (t * 31 + a[i]) % 1000003
    print(t)


main()
