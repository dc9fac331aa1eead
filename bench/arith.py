# The same work as arith.qrs.
def main():
    s = 0
    for i in range(1, 10000001):
        s = (s * 3 + i) % 1001
    print(s)


main()
