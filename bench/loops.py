# The same work as loops.qrs (left to right: (a + i) * 3 % 1000).
def main():
    total = 0
    a = [0] * 1000
    for i in range(1, 2001):
        for j in range(1000):
            a[j] = (a[j] + i) * 3 % 1000
            if a[j] > 500000:
                a[j] = a[j] - 500000
                total = total + 1
    print(total)


main()
