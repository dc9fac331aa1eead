# The same work as sprites.qrs, on pages held as bytearrays of 32-bit pixels;
# a masked copy works a row of 32 pixels at a time as one integer.
W, H = 400, 300


def page(w, h, colour):
    return bytearray(colour.to_bytes(4, "little") * (w * h))


def boxf(p, w, x, y, bw, bh, colour):
    row = colour.to_bytes(4, "little") * bw
    for j in range(y, y + bh):
        p[(j * w + x) * 4:(j * w + x + bw) * 4] = row


def rows(p):
    return [int.from_bytes(p[j * 128:(j + 1) * 128], "little") for j in range(32)]


def main():
    screen, back, bg = page(W, H, 0), page(W, H, 0), page(W, H, 0x000080)
    pic, mask = page(32, 32, 0xFFFFFF), page(32, 32, 0)
    boxf(pic, 32, 8, 8, 16, 16, 0xC82828)
    boxf(mask, 32, 8, 8, 16, 16, 0xFFFFFF)
    pic_rows, mask_rows = rows(pic), rows(mask)
    for f in range(1, 101):
        back[:] = bg
        for k in range(1000):
            x = (k * 37 + f) % 368
            y = (k * 53 + f) % 268
            for j in range(32):
                d = ((y + j) * W + x) * 4
                row = int.from_bytes(back[d:d + 128], "little")
                back[d:d + 128] = ((row | mask_rows[j]) & pic_rows[j]).to_bytes(128, "little")
        screen[:] = back
    total = 0
    for p in range(10):
        at = ((p * 29 + 5) * W + p * 40 + 3) * 4
        total += screen[at] + screen[at + 1] + screen[at + 2]
    print(total)


main()
