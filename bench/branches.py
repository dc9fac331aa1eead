# The same work as branches.qrs.
def main():
    w = ["apple", "banana", "cherry", "damson"]
    a = b = c = d = 0
    for i in range(1, 1000001):
        k = i % 4
        s = w[k]
        if s == "apple":
            a = a + 1
        elif s == "banana":
            b = b + 2
        elif s == "cherry":
            c = c + 3
        else:
            d = d + 4
    print(a + b + c + d)


main()
