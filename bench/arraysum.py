# The same work as arraysum.qrs.
def main():
    a = [0] * 9000
    for i in range(9000):
        a[i] = i * 7 % 100
    t = 0
    for k in range(300):
        for i in range(1, 9000):
            h = i - 1
            t = (t + a[h]) * a[i] % 1000
    print(t)


main()
