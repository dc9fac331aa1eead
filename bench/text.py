# The same work as text.qrs as far as a language without a drawing surface
# goes: the lines are built and placed on a page held as a list of rows.
def main():
    n = 0
    back, screen = [""] * 20, [""] * 20
    for f in range(1, 201):
        back[:] = [""] * 20
        for k in range(20):
            back[k] = "frame " + str(f) + " line " + str(k)
            n = n + 1
        screen[:] = back
    print(n)


main()
