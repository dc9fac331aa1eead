# The same work as scan.qrs.
def main():
    t = ""
    for k in range(500):
        t = t + "the quick brown fox jumps over a lazy dog "
    size = len(t)
    n = 0
    for r in range(50):
        for i in range(1, size + 1):
            m = t[i - 1:i]
            if m == "o":
                n = n + 1
    print(n)


main()
