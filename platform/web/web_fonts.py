#!/usr/bin/python3
# The player's fonts as web fonts: each IPA font whole as WOFF2 (fonts/full/), and a
# WOFF2 subset of it (fonts/) with ASCII, the kana, the symbols of code page 932 and
# the first level of JIS kanji, the common ones; fonts/subset.bin marks the
# characters the subsets hold (a bit for each code point below U+10000, lowest bit
# first), so that the page fetches a whole font only for a character outside them.
#   web_fonts.py OUT_FOLDER FONT.ttf...
# For an exported game whose scripts hold characters outside the common ones: the
# subsets in FONTS_FOLDER made again with the characters of CHARS_FILE (UTF-8) too.
# (A subset of a few glyphs alone is drawn unlike the whole font by the browser; one
# with the common characters is drawn alike.)
#   web_fonts.py --game CHARS_FILE FONTS_FOLDER
import os
import shutil
import subprocess
import sys
import tempfile

from fontTools import subset

SYSTEM_FONT_FOLDERS = ['/usr/share/fonts/opentype/ipafont-gothic', '/usr/share/fonts/opentype/ipafont-mincho']


def common_characters():
    chars = {chr(c) for c in range(0x20, 0x7f)}
    chars |= {bytes([b]).decode('cp932') for b in range(0xa1, 0xe0)}
    # Code page 932's symbols, letters and kana (lead bytes 81 to 84) and level 1 kanji (88 to 98).
    for lead in list(range(0x81, 0x85)) + list(range(0x88, 0x99)):
        for trail in list(range(0x40, 0x7f)) + list(range(0x80, 0xfd)):
            try:
                chars.add(bytes([lead, trail]).decode('cp932'))
            except UnicodeDecodeError:
                pass
    return sorted(ord(c) for c in chars)


def write_subset(font, codes, out):
    options = subset.Options()
    options.flavor = 'woff2'
    options.layout_features = ['*']
    options.name_IDs = ['*']
    options.notdef_outline = True
    source = subset.load_font(font, options)
    cut = subset.Subsetter(options)
    cut.populate(unicodes=codes)
    cut.subset(source)
    subset.save_font(source, out, options)


def write_marks(codes, out):
    bits = bytearray(0x10000 // 8)
    for c in codes:
        bits[c >> 3] |= 1 << (c & 7)
    with open(os.path.join(out, 'subset.bin'), 'wb') as f:
        f.write(bits)


def main(out, fonts):
    os.makedirs(os.path.join(out, 'full'), exist_ok=True)
    codes = common_characters()
    for font in fonts:
        name = os.path.splitext(os.path.basename(font))[0]
        with tempfile.TemporaryDirectory() as work:
            copy = os.path.join(work, name + '.ttf')
            shutil.copyfile(font, copy)
            subprocess.run(['woff2_compress', copy], check=True, stdout=subprocess.DEVNULL)
            shutil.move(os.path.join(work, name + '.woff2'), os.path.join(out, 'full', name + '.woff2'))
        write_subset(font, codes, os.path.join(out, name + '.woff2'))
    write_marks(codes, out)


def fit_to_game(chars_file, out):
    common = set(common_characters())
    with open(chars_file, encoding='utf-8', errors='replace') as f:
        wanted = {ord(c) for c in f.read() if 0x20 <= ord(c) < 0x10000 and not 0xd800 <= ord(c) < 0xe000}
    if wanted <= common:
        return
    codes = sorted(common | wanted)
    full = os.path.join(out, 'full')
    for whole in sorted(os.listdir(full)):
        if not whole.endswith('.woff2'):
            continue
        name = whole[:-len('.woff2')]
        # The system's copy of the font, where there is one, is read faster than the WOFF2.
        source = next((os.path.join(d, name + '.ttf') for d in SYSTEM_FONT_FOLDERS
                       if os.path.exists(os.path.join(d, name + '.ttf'))), os.path.join(full, whole))
        write_subset(source, codes, os.path.join(out, whole))
    write_marks(codes, out)


if __name__ == '__main__':
    if sys.argv[1] == '--game':
        fit_to_game(sys.argv[2], sys.argv[3])
    else:
        main(sys.argv[1], sys.argv[2:])
