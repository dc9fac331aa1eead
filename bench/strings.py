# The same work as strings.qrs.
def main():
    for k in range(20):
        t = ""
        for i in range(16000):
            t = t + "ab"
    print(len(t))


main()
