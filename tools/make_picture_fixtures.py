#!/usr/bin/env python3
"""Writes the picture fixtures of tests/pictures: one small pattern in every bitmap
depth and compression, as GIF, JPEG, PNG and icons, and damaged files.

The bitmaps are written byte by byte here; GIF, JPEG and the PNG icon come from
ImageMagick's `convert`. Run from the repository root:
    python3 tools/make_picture_fixtures.py tests/pictures

With a second folder, also the pictures that decoders have got wrong, each with
NAME.ref.bmp beside it, the pixels Pillow (libjpeg) gives for it; a GIF without a
clear code first, JPEG with chroma halved across, arithmetic-coded JPEG (made by
jpegtran) and a bitmap of 10-bit channels, whose pixels are bits24.bmp's:
    /usr/bin/python3 tools/make_picture_fixtures.py tests/pictures tests/scripts/graphics/picture_faults.files
"""
import os
import struct
import subprocess
import sys

W, H = 7, 5  # odd width: rows need padding at every depth

# Sixteen colours; the pattern uses index (x + 2 * y) % n for an n-colour picture.
PALETTE = [(0, 0, 0), (255, 255, 255), (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0),
           (0, 255, 255), (255, 0, 255), (128, 0, 0), (0, 128, 0), (0, 0, 128), (128, 128, 0),
           (0, 128, 128), (128, 0, 128), (192, 192, 192), (128, 128, 128)]


def index(x, y, n):
    return (x + 2 * y) % n


def rgb(x, y, n=16):
    return PALETTE[index(x, y, n)]


def file_header(body, offset):
    return b"BM" + struct.pack("<IHHI", 14 + len(body), 0, 0, offset)


def info_header(width, height, bits, compression=0, size_image=0, colours=0, size=40):
    return struct.pack("<IiiHHIIiiII", size, width, height, 1, bits, compression, size_image, 3780, 3780,
                       colours, 0)


def pad(row):
    return row + b"\0" * (-len(row) % 4)


def palette_bytes(n):
    return b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE[:n])


def packed_rows(bits, n, top_down=False):
    rows = []
    for y in range(H):
        idx = [index(x, y, n) for x in range(W)]
        if bits == 1:
            row = bytearray((W + 7) // 8)
            for x, i in enumerate(idx):
                row[x // 8] |= i << (7 - x % 8)
        elif bits == 4:
            row = bytearray((W + 1) // 2)
            for x, i in enumerate(idx):
                row[x // 2] |= i << (0 if x % 2 else 4)
        else:
            row = bytearray(idx)
        rows.append(pad(bytes(row)))
    return b"".join(rows if top_down else reversed(rows))


def bitmap(bits, n, top_down=False, colours=0):
    pal = palette_bytes(n)
    data = packed_rows(bits, n, top_down)
    header = info_header(W, -H if top_down else H, bits, colours=colours)
    return file_header(header + pal + data, 14 + len(header) + len(pal)) + header + pal + data


def rle8():
    # Row 0: an encoded run and a literal run; row 1: a delta escape skips to x=3 of row 2;
    # the rest as runs of one pixel. Skipped pixels keep palette entry 0.
    out = bytearray()
    expected = [[0] * W for _ in range(H)]
    y = 0
    out += bytes((3, 5, 0, 4, 1, 2, 3, 4))  # 5 5 5 then literal 1 2 3 4
    expected[H - 1] = [5, 5, 5, 1, 2, 3, 4]
    out += bytes((0, 0))
    out += bytes((2, 7, 0, 2, 1, 1))  # row 1: 7 7, then move 1 right, 1 down
    expected[H - 2][0:2] = [7, 7]
    for x in range(3, W):
        out += bytes((1, 9))
        expected[H - 3][x] = 9
    out += bytes((0, 0))
    out += bytes((7, 12, 0, 0, 7, 13, 0, 1))  # row 3 full, row 4 full, end of picture
    expected[H - 4] = [12] * W
    expected[H - 5] = [13] * W
    pal = palette_bytes(16)
    header = info_header(W, H, 8, compression=1, size_image=len(out), colours=16)
    body = header + pal + bytes(out)
    return file_header(body, 14 + len(header) + len(pal)) + body, expected


def rle4():
    out = bytearray()
    expected = [[0] * W for _ in range(H)]
    out += bytes((7, 0x12, 0, 0))  # alternating 1 2 1 2 1 2 1
    expected[H - 1] = [1, 2, 1, 2, 1, 2, 1]
    out += bytes((0, 5, 0x34, 0x56, 0x70, 0, 0, 0))  # literal 3 4 5 6 7 (3 bytes, padded to 4)
    expected[H - 2][0:5] = [3, 4, 5, 6, 7]
    out += bytes((0, 2, 2, 1, 3, 0xEE, 0, 0))  # delta 2 right 1 down, then 3 x 14
    expected[H - 4][2:5] = [14, 14, 14]
    out += bytes((7, 0xFF, 0, 1))
    expected[H - 5] = [15] * W
    pal = palette_bytes(16)
    header = info_header(W, H, 4, compression=2, size_image=len(out), colours=16)
    body = header + pal + bytes(out)
    return file_header(body, 14 + len(header) + len(pal)) + body, expected


def rle_full(bits):
    # Every row as one run of its first two pixels and a literal run of the rest.
    out = bytearray()
    for y in reversed(range(H)):
        idx = [index(x, y, 16) for x in range(W)]
        rest = idx[2:]
        if bits == 8:
            rest = idx[1:]
            out += bytes((1, idx[0], 0, len(rest))) + bytes(rest) + b"\0" * (len(rest) % 2)
        else:
            out += bytes((2, idx[0] << 4 | idx[1], 0, len(rest)))
            packed = bytes((rest[i] << 4 | (rest[i + 1] if i + 1 < len(rest) else 0)) for i in range(0, len(rest), 2))
            out += packed + b"\0" * (len(packed) % 2)
        out += bytes((0, 0))
    out += bytes((0, 1))
    pal = palette_bytes(16)
    header = info_header(W, H, bits, compression=1 if bits == 8 else 2, size_image=len(out), colours=16)
    body = header + pal + bytes(out)
    return file_header(body, 14 + len(header) + len(pal)) + body


def direct(bits, masks=None, alpha=None, v5=False, top_down=False):
    rows = []
    for y in range(H):
        row = bytearray()
        for x in range(W):
            r, g, b = rgb(x, y)
            if bits == 16 and masks == (0xF800, 0x07E0, 0x001F):
                row += struct.pack("<H", (r >> 3) << 11 | (g >> 2) << 5 | b >> 3)
            elif bits == 16:
                row += struct.pack("<H", (r >> 3) << 10 | (g >> 3) << 5 | b >> 3)
            elif bits == 24:
                row += bytes((b, g, r))
            else:
                a = alpha(x, y) if alpha else 0
                row += bytes((b, g, r, a))
        rows.append(pad(bytes(row)))
    data = b"".join(rows if top_down else reversed(rows))
    height = -H if top_down else H
    if v5:
        header = struct.pack("<IiiHHIIiiIIIIII", 124, W, height, 1, bits, 3, len(data), 3780, 3780, 0, 0,
                             0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
        header += b"sRGB"[::-1] + b"\0" * (124 - len(header) - 4)
        extra = b""
    elif masks:
        header = info_header(W, height, bits, compression=3, size_image=len(data))
        extra = struct.pack("<III", *masks)
    else:
        header = info_header(W, height, bits, size_image=len(data))
        extra = b""
    body = header + extra + data
    return file_header(body, 14 + len(header) + len(extra)) + body


def core_header_24():
    rows = [pad(b"".join(bytes(rgb(x, y)[::-1]) for x in range(W))) for y in range(H)]
    data = b"".join(reversed(rows))
    header = struct.pack("<IHHHH", 12, W, H, 1, 24)
    return file_header(header + data, 14 + 12) + header + data


def icon_4bit():
    # A 4-bit icon with its transparency mask: the pixels with x == y are transparent.
    colours = palette_bytes(16)
    xor = packed_rows(4, 16)
    mask_rows = []
    for y in range(H):
        bits = 0
        for x in range(W):
            if x == y:
                bits |= 1 << (31 - x)
        mask_rows.append(struct.pack(">I", bits))
    mask = b"".join(reversed(mask_rows))
    dib = info_header(W, 2 * H, 4, colours=16) + colours + xor + mask
    entry = struct.pack("<BBBBHHII", W, H, 16, 0, 1, 4, len(dib), 6 + 16)
    return struct.pack("<HHH", 0, 1, 1) + entry + dib


def icon_32bit():
    # Colours with their own transparency: opaque left of x = 3, clear at 3, half beyond.
    rows = []
    for y in range(H):
        row = b""
        for x in range(W):
            r, g, b = rgb(x, y)
            row += bytes((b, g, r, 255 if x < 3 else (0 if x == 3 else 128)))
        rows.append(row)
    mask = b"\0\0\0\0" * H
    dib = info_header(W, 2 * H, 32) + b"".join(reversed(rows)) + mask
    entry = struct.pack("<BBBBHHII", W, H, 0, 0, 1, 32, len(dib), 6 + 16)
    return struct.pack("<HHH", 0, 1, 1) + entry + dib


def lzw_codes(indices, min_size, clear_first):
    """The codes of a GIF's image data and their widths in bits."""
    clear = 1 << min_size
    size = min_size + 1
    table = {(i,): i for i in range(clear)}
    next_code = clear + 2
    codes = [(clear, size)] if clear_first else []
    word = ()
    for k in indices:
        if word + (k,) in table:
            word += (k,)
            continue
        codes.append((table[word], size))
        table[word + (k,)] = next_code
        next_code += 1
        # The decoder widens its codes one entry later than this table grows.
        if next_code - 1 == 1 << size and size < 12:
            size += 1
        word = (k,)
    codes.append((table[word], size))
    codes.append((clear + 1, size))
    return codes


def gif_without_clear_code():
    """The 16-colour pattern, its image data starting straight with a pixel's code."""
    bits = value = 0
    data = bytearray()
    for code, width in lzw_codes([index(x, y, 16) for y in range(H) for x in range(W)], 4, False):
        value |= code << bits
        bits += width
        while bits >= 8:
            data.append(value & 0xFF)
            value >>= 8
            bits -= 8
    if bits:
        data.append(value)
    blocks = b"".join(bytes((len(data[i:i + 255]),)) + data[i:i + 255] for i in range(0, len(data), 255))
    screen = b"GIF89a" + struct.pack("<HHBBB", W, H, 0xF3, 0, 0) + bytes(c for rgb in PALETTE for c in rgb)
    return screen + b"\x2C" + struct.pack("<HHHHB", 0, 0, W, H, 0) + b"\x04" + blocks + b"\x00\x3B"


def wide_channels():
    """32 bits a pixel, 10 bits a channel: each 8-bit value v stored as v * 4 + 3."""
    rows = []
    for y in range(H):
        row = b""
        for x in range(W):
            r, g, b = (v * 4 + 3 for v in rgb(x, y))
            row += struct.pack("<I", r << 20 | g << 10 | b)
        rows.append(row)
    data = b"".join(reversed(rows))
    header = info_header(W, H, 32, compression=3, size_image=len(data))
    masks = struct.pack("<III", 0x3FF00000, 0x000FFC00, 0x000003FF)
    body = header + masks + data
    return file_header(body, 14 + len(header) + len(masks)) + body


def noise(width, height, seed):
    """Colours that change sharply from pixel to pixel, over a gradient."""
    from PIL import Image
    import random
    rnd = random.Random(seed)
    picture = Image.new("RGB", (width, height))
    picture.putdata([(rnd.randrange(256), (x * 255) // width, rnd.choice((0, 255)))
                     for y in range(height) for x in range(width)])
    return picture


def write_faults(folder, patterns):
    from PIL import Image
    os.makedirs(folder, exist_ok=True)
    write(folder, "noclear.gif", gif_without_clear_code())
    write(folder, "wide.bmp", wide_channels())
    write(folder, "wide.ref.bmp", open(os.path.join(patterns, "bits24.bmp"), "rb").read())
    noise(18, 6, 1).save(os.path.join(folder, "s422.jpg"), quality=95, subsampling=1)
    plain = os.path.join(folder, "plain.jpg")
    noise(37, 23, 2).save(plain, quality=90, subsampling=2)
    jpegtran = lambda *args: subprocess.run(["jpegtran", *args], check=True)
    jpegtran("-arithmetic", "-restart", "1", "-outfile", os.path.join(folder, "arith.jpg"), plain)
    noise(29, 19, 3).save(plain, quality=85, subsampling=1)
    jpegtran("-arithmetic", "-progressive", "-outfile", os.path.join(folder, "arithprog.jpg"), plain)
    os.remove(plain)
    for name in ("noclear.gif", "s422.jpg", "arith.jpg", "arithprog.jpg"):
        reference = Image.open(os.path.join(folder, name)).convert("RGB")
        reference.save(os.path.join(folder, name.split(".")[0] + ".ref.bmp"))
    assert Image.open(os.path.join(folder, "noclear.gif")).convert("RGB").getdata()[W + 1] == rgb(1, 1)


def write(folder, name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    write(folder, "bits1.bmp", bitmap(1, 2))
    write(folder, "bits4.bmp", bitmap(4, 16))
    write(folder, "bits8.bmp", bitmap(8, 16, colours=16))
    write(folder, "bits8_topdown.bmp", bitmap(8, 16, top_down=True, colours=16))
    write(folder, "bits8_palette_cut.bmp", bitmap(8, 16))  # claims 256 colours, holds 16: damaged
    write(folder, "bits8_short_palette.bmp", bitmap(8, 13, colours=13))
    data, _ = rle8()
    write(folder, "rle8_delta.bmp", data)
    data, _ = rle4()
    write(folder, "rle4_delta.bmp", data)
    write(folder, "rle8.bmp", rle_full(8))
    write(folder, "rle4.bmp", rle_full(4))
    write(folder, "bits16_555.bmp", direct(16))
    write(folder, "bits16_565.bmp", direct(16, masks=(0xF800, 0x07E0, 0x001F)))
    write(folder, "bits24.bmp", direct(24))
    write(folder, "bits24_topdown.bmp", direct(24, top_down=True))
    write(folder, "bits24_core.bmp", core_header_24())
    write(folder, "bits32.bmp", direct(32))
    write(folder, "bits32_alpha.bmp", direct(32, alpha=lambda x, y: 255 if x < 3 else (0 if x == 3 else 128),
                                             v5=True))
    write(folder, "icon4.ico", icon_4bit())
    write(folder, "icon32.ico", icon_32bit())
    full = direct(24)
    write(folder, "damaged.bmp", full[: len(full) - 10])
    source = os.path.join(folder, "bits24.bmp")
    run = lambda *args: subprocess.run(["convert", *args], check=True)
    run(source, os.path.join(folder, "picture.gif"))
    run(source, "-transparent", "red", os.path.join(folder, "transparent.gif"))
    run(source, "-quality", "90", os.path.join(folder, "picture.jpg"))
    run(source, "-sampling-factor", "4:4:4", "-quality", "75", os.path.join(folder, "sampled444.jpg"))
    run(source, "-interlace", "JPEG", os.path.join(folder, "progressive.jpg"))
    run(source, os.path.join(folder, "picture.png"))
    run("-seed", "23", "-size", "61x43", "plasma:red-blue", "-quality", "85", os.path.join(folder, "plasma.jpg"))
    run("-seed", "8", "-size", "33x21", "plasma:", "-sampling-factor", "4:2:2", os.path.join(folder, "s422.jpg"))
    run("-seed", "7", "-size", "23x17", "plasma:", "-colorspace", "Gray", os.path.join(folder, "gray.jpg"))
    run("-seed", "5", "-size", "23x17", "plasma:green-yellow", "-depth", "16", os.path.join(folder, "deep16.png"))
    run("-seed", "6", "-size", "23x17", "plasma:green-yellow", "-alpha", "set", "-channel", "A", "-fx", "i/w",
        "-depth", "16", os.path.join(folder, "deep16a.png"))
    run("-seed", "6", "-size", "23x17", "plasma:", "-colorspace", "Gray", "-alpha", "set", "-channel", "A", "-fx",
        "j/h", os.path.join(folder, "graya.png"))
    # A first picture smaller than the GIF's screen, the rest in the background colour.
    run("-size", "5x3", "xc:red", "-page", "9x7+2+2", os.path.join(folder, "framed.gif"))
    run("-size", "5x3", "xc:blue", "-page", "9x7+2+2", "-background", "red", os.path.join(folder, "framedbg.gif"))
    run("-seed", "3", "-size", "19x13", "plasma:", "-interlace", "GIF", os.path.join(folder, "interlaced.gif"))
    run("-seed", "3", "-size", "19x13", "plasma:", "-interlace", "PNG", os.path.join(folder, "interlaced.png"))
    # Of an icon with several pictures the first is loaded.
    run("-seed", "3", "-size", "16x16", "plasma:", "(", "-seed", "4", "-size", "32x32", "plasma:", ")",
        os.path.join(folder, "multi.ico"))
    run(source, os.path.join(folder, "magick.ico"))
    write(folder, "damaged.gif", open(os.path.join(folder, "picture.gif"), "rb").read()[:-12])
    if len(sys.argv) > 2:
        write_faults(sys.argv[2], folder)


if __name__ == "__main__":
    main()
