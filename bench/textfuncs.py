# The same work as textfuncs.qrs.
def main():
    t = ""
    for k in range(50):
        t = t + "the quick brown fox jumps over a lazy dog "
    n, u, s = 0, "", ""
    for i in range(1, 200001):
        p = i % 1900 + 1
        w = t[p - 1:p + 4]
        l = len(w)
        f = w.find("o") + 1
        c = ord(w[0])
        d = chr(c + 1)
        u = d.upper()
        s = " " + str(f)
        n = n + l + f + c
    print(str(n) + u + str(int(s)))


main()
