# The same work as calls.qrs.
n = 0


def step(i):
    global n
    if i % 3 == 0:
        n = n + 1


def main():
    for i in range(1, 3000001):
        step(i)
    print(n)


main()
