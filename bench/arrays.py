# The same work as arrays.qrs.
def main():
    a = [0] * 9000
    for i in range(9000):
        a[i] = i % 100
    t = 0
    for k in range(500):
        for i in range(9000):
            t = t + a[i]
    print(t)


main()
