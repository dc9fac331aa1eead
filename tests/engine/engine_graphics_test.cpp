// The engine's graphics with no window system behind them: scripts draw, load
// pictures and print through a fake host and a fake glyph source, and the test
// reads the pages' pixels.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/commands.h"
#include "core/host.h"
#include "fake_host.h"
#include "core/startup.h"
#include "graphics/pages.h"
#include "graphics/picture_files.h"

namespace quorel {
namespace {

namespace fs = std::filesystem;

// Every character is a solid block: 2 + (code % 3) pixels wide and 5 high, its
// bottom row on the baseline, one pixel from the pen; advances are block + 2.
// The space covers nothing.
class FakeGlyphs : public GlyphSource {
 public:
  LineMetrics Metrics(const FontSpec& font) override {
    ++metricsCalls;
    return LineMetrics{6 + font.points % 2, 9 + font.points % 2};
  }
  Glyph Render(const FontSpec&, char32_t c) override {
    ++renderCalls;
    Glyph g;
    g.advance = BlockWidth(c) + 2;
    if (c == U' ') return g;
    g.left = 1, g.top = -5, g.width = BlockWidth(c), g.height = 5;
    g.mask.assign(static_cast<size_t>(g.width * g.height), 1);
    return g;
  }
  static int BlockWidth(char32_t c) { return 2 + static_cast<int>(c % 3); }

  int metricsCalls = 0, renderCalls = 0;
};

class EngineGraphics : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("quorel-engine-" + std::to_string(getpid()));
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(PICTURE_DIR)) fs::copy_file(entry.path(), folder / entry.path().filename(), fs::copy_options::overwrite_existing);
    in.host = &host;
    in.pages = &pages;
    in.headless = true;
    in.commands = CommandTable();
    pages.PrepareStartScreen();
  }
  void TearDown() override { fs::remove_all(folder); }

  // Runs the lines as a script; the exit status (-1: ran to its end).
  int Run(const std::string& lines) {
    fs::path script = folder / "t.qrs";
    std::ofstream(script, std::ios::binary) << lines;
    return RunMain(in, script.u16string());
  }
  Colour At(int page, int x, int y) { return FromPixel(pages.ImageOf(page).At(x, y)); }

  fs::path folder;
  FakeHost host;
  FakeGlyphs glyphs;
  Pages pages{glyphs};
  Interp in;
};

constexpr Colour kRed = 0x0000FF, kWhite = 0xFFFFFF, kBlack = 0, kBlue = 0xFF0000;

TEST_F(EngineGraphics, ShapesLandOnTheirPixels) {
  ASSERT_EQ(Run("/screen 1,40,30\r\n/bcolor 0,0,0\r\n/color 255,0,0\r\n"
                "/boxf 1,2,3,4,2\r\n/line 1,10,10,5,5\r\n/box 1,20,0,10,10\r\n/pset 1,39,29\r\n"
                "/circle 1,30,20,3\r\n/paint 1,25,5\r\n/color 0,0,255\r\n/pset 1,0,0\r\n/point 1,0,0\r\n"),
            -1);
  // Page 1 starts white; the filled box covers x 2..5, y 3..4.
  EXPECT_EQ(At(1, 2, 3), kRed);
  EXPECT_EQ(At(1, 5, 4), kRed);
  EXPECT_EQ(At(1, 6, 4), kWhite);
  EXPECT_EQ(At(1, 2, 5), kWhite);
  // A diagonal line from (10,10) to (14,14), both ends included.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(At(1, 10 + i, 10 + i), kRed) << i;
  EXPECT_EQ(At(1, 15, 15), kWhite);
  // The ring of radius 3 reaches 3 pixels out along the axes, not the corners.
  EXPECT_EQ(At(1, 33, 20), kRed);
  EXPECT_EQ(At(1, 30, 17), kRed);
  EXPECT_EQ(At(1, 30, 20), kWhite);
  EXPECT_EQ(At(1, 33, 23), kWhite);
  EXPECT_EQ(At(1, 39, 29), kRed);
  // The fill painted the outlined box's inside up to its border, nothing outside.
  EXPECT_EQ(At(1, 25, 5), kRed);
  EXPECT_EQ(At(1, 21, 1), kRed);
  EXPECT_EQ(At(1, 25, 15), kWhite);
  EXPECT_EQ(At(1, 0, 0), kBlue);
}

TEST_F(EngineGraphics, MaskedScaledAndMirroredCopies) {
  ASSERT_EQ(Run("/screen 1,4,1\r\n/screen 2,4,1\r\n/screen 3,8,2\r\n"
                "/color 255,0,0\r\n/pset 1,0,0\r\n/color 0,0,255\r\n/pset 1,1,0\r\n"
                "/color 0,0,0\r\n/pset 2,2,0\r\n/pset 2,3,0\r\n"  // mask: black where the page shows through
                "/color 0,255,0\r\n/boxf 3,0,0,8,2\r\n"
                "/mcopy 1,2,0,0,4,1,3,0,0\r\n"
                "/scopy 1,0,0,2,1,3,3,1,-4,1\r\n"),
            -1);
  EXPECT_EQ(At(3, 0, 0), kRed);
  EXPECT_EQ(At(3, 1, 0), kBlue);
  // Under black mask pixels the picture (white there) leaves the green alone.
  EXPECT_EQ(At(3, 2, 0), 0x00FF00u);
  EXPECT_EQ(At(3, 3, 0), 0x00FF00u);
  // Two pixels stretched to four, mirrored: blue blue red red.
  EXPECT_EQ(At(3, 0, 1), kBlue);
  EXPECT_EQ(At(3, 1, 1), kBlue);
  EXPECT_EQ(At(3, 2, 1), kRed);
  EXPECT_EQ(At(3, 3, 1), kRed);
  EXPECT_EQ(At(3, 4, 1), 0x00FF00u);
}

TEST_F(EngineGraphics, PrintPlacesGlyphsInTheForeColourAndMovesDown) {
  ASSERT_EQ(Run("/screen 2,60,40\r\n/font \"x\",12,0\r\n/color 255,0,0\r\n"
                "/print 2,10,20,\"AB C\"\r\n/msg \"\"\r\n/print 0,0,0,\"AA\"\r\n/msg 5\r\n"),
            -1);
  // Ascent 6: "A" (65, a block 4 wide) covers x 11..14, y 21..25; "B" 2 wide starts
  // at pen 16, so x 17..18; the blank covers nothing; "C" starts at pen 16+4+3... 
  const int a = FakeGlyphs::BlockWidth(U'A'), b = FakeGlyphs::BlockWidth(U'B');
  EXPECT_EQ(At(2, 11, 21), kRed);
  EXPECT_EQ(At(2, 10 + a, 25), kRed);
  EXPECT_EQ(At(2, 11 + a, 25), kWhite);
  EXPECT_EQ(At(2, 11, 20), kWhite);
  EXPECT_EQ(At(2, 11, 26), kWhite);
  int bLeft = 10 + a + 2 + 1;
  EXPECT_EQ(At(2, bLeft, 21), kRed);
  EXPECT_EQ(At(2, bLeft + b - 1, 21), kRed);
  int space = bLeft - 1 + b + 2;
  EXPECT_EQ(At(2, space + 1, 21), kWhite);
  EXPECT_EQ(At(2, space + FakeGlyphs::BlockWidth(U' ') + 2 + 1, 21), kRed);
  EXPECT_EQ(At(0, a + 2 + 1, 1), kRed);
  // Page 0's print position: after the /print at y 0, the /msg " 5" is one line lower.
  EXPECT_EQ(pages.State(0).printY, 2 * 9);
  EXPECT_EQ(At(0, FakeGlyphs::BlockWidth(U' ') + 2 + 1, 9 + 1), kRed);
  EXPECT_EQ(pages.State(2).printX, 0);
  EXPECT_EQ(pages.State(2).printY, 29);
  // Each character was rendered once and then taken from the cache.
  EXPECT_EQ(glyphs.renderCalls, 5);
}

TEST(EngineText, TabMovesToTheNextStopFromTheTextStartAndReportsTheArea) {
  FakeGlyphs glyphs;
  GlyphCache cache(glyphs);
  Image image(200, 20, kOpaque);
  FontSpec font{u"x", 12, false, false};
  Rect area = DrawText(image, cache, font, 5, 0, u"A\tA\tA", MakePixel(255, 0, 0));
  const int a = FakeGlyphs::BlockWidth(U'A');
  for (int start : {5, 85, 165}) {
    EXPECT_EQ(FromPixel(image.At(start + 1, 1)), kRed) << start;
    EXPECT_EQ(FromPixel(image.At(start + a + 1, 1)), kBlack) << start;
  }
  EXPECT_EQ(area, (Rect{5, 0, 160 + a + 2, 9}));
  EXPECT_EQ(DrawText(image, cache, font, 5, 0, u"", MakePixel(255, 0, 0)), Rect{});
}

// Glyphs of 4 MiB each, as a font of some 2000 points has them.
class HugeGlyphs : public FakeGlyphs {
 public:
  Glyph Render(const FontSpec&, char32_t) override {
    ++renderCalls;
    Glyph g;
    g.width = g.height = 2048;
    g.mask.assign(size_t{2048} * 2048, 0);
    g.advance = 2048;
    return g;
  }
};

TEST(EngineText, TheGlyphCacheStartsOverBeforeItHoldsTooMuch) {
  HugeGlyphs glyphs;
  GlyphCache cache(glyphs);
  Image image(10, 10);
  FontSpec font{u"x", 1536, false, false};
  DrawText(image, cache, font, 0, 0, u"AB", MakePixel(0, 0, 0));
  DrawText(image, cache, font, 0, 0, u"AB", MakePixel(0, 0, 0));
  EXPECT_EQ(glyphs.renderCalls, 2);  // kept while there is room
  Text many;
  for (char16_t c = u'C'; c < u'C' + 40; ++c) many.push_back(c);
  DrawText(image, cache, font, 0, 0, many, MakePixel(0, 0, 0));
  DrawText(image, cache, font, 0, 0, u"A", MakePixel(0, 0, 0));
  EXPECT_EQ(glyphs.renderCalls, 43);  // 160 MiB of glyphs were not all kept
}

TEST_F(EngineGraphics, TextOffThePageIsClipped) {
  ASSERT_EQ(Run("/print 0,-3,-4,\"ABC\"\r\n/print 0,398,298,\"ABC\"\r\n/print 0,32000,0,\"x\"\r\n"
                "/font \"x\",2160,3\r\n/print 0,-30000,-30000,\"WW\"\r\n"),
            -1);
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_EQ(At(0, 0, 0), kWhite);  // "A" reaches down to y 1 and right to x 1
  EXPECT_EQ(At(0, 399, 299), kWhite);  // the top-left corner of "A" at (398, 298)
  EXPECT_EQ(At(0, 399, 298), kBlack);
}

// The picture fixtures: a 7 x 5 pattern of colours (x + 2y) modulo the colour count.
const Colour kPalette[16] = {0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFF00, 0xFF00FF,
                             0x000080, 0x008000, 0x800000, 0x008080, 0x808000, 0x800080, 0xC0C0C0, 0x808080};

Colour Pattern(int x, int y, int colours) { return kPalette[(x + 2 * y) % colours]; }

// Each channel kept to its top `bits` bits, as a 5- or 6-bit channel widens.
Colour Quantized(Colour c, int red, int green, int blue) {
  auto keep = [](Colour v, int bits) { return v & (0xFFu << (8 - bits)) & 0xFF; };
  return keep(c & 0xFF, red) | keep((c >> 8) & 0xFF, green) << 8 | keep(c >> 16, blue) << 16;
}

Colour OnWhite(Colour c, int alpha) {
  auto blend = [alpha](Colour v) { return (v * alpha + 255 * (255 - alpha) + 127) / 255; };
  return blend(c & 0xFF) | blend((c >> 8) & 0xFF) << 8 | blend(c >> 16) << 16;
}

struct PictureCase {
  const char* file;
  Colour (*expected)(int x, int y);
};

const PictureCase kPictures[] = {
    {"bits1.bmp", [](int x, int y) { return Pattern(x, y, 2); }},
    {"bits4.bmp", [](int x, int y) { return Pattern(x, y, 16); }},
    {"bits8.bmp", [](int x, int y) { return Pattern(x, y, 16); }},
    {"bits8_topdown.bmp", [](int x, int y) { return Pattern(x, y, 16); }},
    {"bits8_short_palette.bmp", [](int x, int y) { return Pattern(x, y, 13); }},
    {"rle8.bmp", [](int x, int y) { return Pattern(x, y, 16); }},
    {"rle4.bmp", [](int x, int y) { return Pattern(x, y, 16); }},
    {"bits16_555.bmp", [](int x, int y) { return Quantized(Pattern(x, y, 16), 5, 5, 5); }},
    {"bits16_565.bmp", [](int x, int y) { return Quantized(Pattern(x, y, 16), 5, 6, 5); }},
    {"bits24.bmp", [](int x, int y) { return Pattern(x, y, 16); }},
    {"bits24_topdown.bmp", [](int x, int y) { return Pattern(x, y, 16); }},
    {"bits24_core.bmp", [](int x, int y) { return Pattern(x, y, 16); }},
    {"bits32.bmp", [](int x, int y) { return Pattern(x, y, 16); }},
    {"bits32_alpha.bmp",
     [](int x, int y) { return x < 3 ? Pattern(x, y, 16) : OnWhite(Pattern(x, y, 16), x == 3 ? 0 : 128); }},
    {"picture.gif", [](int x, int y) { return Pattern(x, y, 16); }},
    {"transparent.gif", [](int x, int y) { return Pattern(x, y, 16) == 0x0000FF ? kWhite : Pattern(x, y, 16); }},
    {"picture.png", [](int x, int y) { return Pattern(x, y, 16); }},
    {"icon4.ico", [](int x, int y) { return x == y ? kWhite : Pattern(x, y, 16); }},
    {"icon32.ico",
     [](int x, int y) { return x < 3 ? Pattern(x, y, 16) : OnWhite(Pattern(x, y, 16), x == 3 ? 0 : 128); }},
    // Run-length deltas skip pixels: those take palette entry 0 (black).
    {"rle8_delta.bmp",
     [](int x, int y) {
       const int rows[5][7] = {{5, 5, 5, 1, 2, 3, 4}, {7, 7, 0, 0, 0, 0, 0}, {0, 0, 0, 9, 9, 9, 9},
                               {12, 12, 12, 12, 12, 12, 12}, {13, 13, 13, 13, 13, 13, 13}};
       return kPalette[rows[4 - y][x]];
     }},
    {"rle4_delta.bmp",
     [](int x, int y) {
       const int rows[5][7] = {{1, 2, 1, 2, 1, 2, 1}, {3, 4, 5, 6, 7, 0, 0}, {0, 0, 0, 0, 0, 0, 0},
                               {0, 0, 14, 14, 14, 0, 0}, {15, 15, 15, 15, 15, 15, 15}};
       return kPalette[rows[4 - y][x]];
     }},
};

TEST_F(EngineGraphics, EveryPictureFixtureLoadsToItsPixels) {
  for (const PictureCase& c : kPictures) {
    SCOPED_TRACE(c.file);
    ASSERT_EQ(Run(std::string("/screen 1,9,7\r\n/pload 1,$@form+\"") + c.file + "\",1,1\r\n"), -1);
    ASSERT_TRUE(host.boxes.empty()) << host.boxes.size();
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) EXPECT_EQ(At(1, x + 1, y + 1), c.expected(x, y)) << x << "," << y;
    EXPECT_EQ(At(1, 0, 0), kWhite);
    EXPECT_EQ(At(1, 8, 6), kWhite);
  }
}

TEST_F(EngineGraphics, JpegsLoadCloseToTheirPattern) {
  // Lossy: the 4:4:4 picture at quality 75 stays near the pattern on average.
  Image image;
  std::ifstream file(folder / "sampled444.jpg", std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  ASSERT_EQ(DecodePictureFile(bytes.str(), image), LoadResult::kLoaded);
  ASSERT_EQ(image.Width(), 7);
  ASSERT_EQ(image.Height(), 5);
  int64_t total = 0;
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) {
      Colour got = FromPixel(image.At(x, y)), want = Pattern(x, y, 16);
      for (int shift : {0, 8, 16}) total += std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF));
    }
  EXPECT_LT(total / (7 * 5 * 3), 40);
  for (const char* name : {"picture.jpg", "progressive.jpg", "plasma.jpg"}) {
    std::ifstream f(folder / name, std::ios::binary);
    std::stringstream b;
    b << f.rdbuf();
    EXPECT_EQ(DecodePictureFile(b.str(), image), LoadResult::kLoaded) << name;
  }
}

TEST_F(EngineGraphics, DamagedPicturesEndWithThePictureMessage) {
  for (const char* file : {"damaged.bmp", "damaged.gif", "bits8_palette_cut.bmp"}) {
    SCOPED_TRACE(file);
    host.boxes.clear();
    Run(std::string("/pload 0,$@form+\"") + file + "\",0,0\r\n");
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_NE(host.boxes[0].find(u"ピクチャが不正です。"), Text::npos);
  }
}

TEST_F(EngineGraphics, PicsaveWritesWhatPloadReadsBack) {
  ASSERT_EQ(Run("/screen 1,9,7\r\n/pload 1,$@form+\"bits24.bmp\",1,1\r\n/picsave 1,$@form+\"out.bmp\"\r\n"
                "/screen 2,9,7\r\n/pload 2,$@form+\"out.bmp\",0,0\r\n"),
            -1);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) EXPECT_EQ(At(2, x, y), At(1, x, y));
}

}  // namespace
}  // namespace quorel
