// quorel --unpack on archives as Windows made them: zip and lzh with code page 932
// names, "\" separators, and hostile entries that would write outside the folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cp932.h"
#include "harness.h"

namespace {

namespace fs = std::filesystem;

// Appends value low byte first and keeps only the lowest `bytes` bytes. For example, Put(s, 0x21,
// 2) appends 0x21 then 0x00, and any higher bytes are dropped.
void Put(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Bitwise reflected CRC-32, the form zip stores. It starts from all ones and shifts right once per
// bit. The polynomial is XORed in only when the bit shifted out was 1, since 0 - (crc & 1) is
// either all ones or zero. The result is inverted at the end, so empty data gives 0.
uint32_t Crc32(const std::string& data) {
  uint32_t crc = 0xFFFFFFFF;
  for (unsigned char c : data) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

// Uses the same bitwise scheme for the 16-bit CRC that lzh headers carry, but starts from zero and
// applies no final inversion.
uint16_t Crc16(const std::string& data) {
  uint16_t crc = 0;
  for (unsigned char c : data) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = static_cast<uint16_t>((crc >> 1) ^ (0xA001 & (0 - (crc & 1))));
  }
  return crc;
}

struct Entry {
  std::string name;  // raw bytes as the archive stores them
  std::string data;
  // When set, bit 11 (0x800) of the zip flags marks the name as UTF-8. Lzh ignores this field.
  bool utf8Flag = false;
};

// A zip file of stored entries whose names carry no UTF-8 flag (unless the entry
// says so), as Windows zippers wrote them.
std::string Zip(const std::vector<Entry>& entries) {
  // file collects each local header followed by its name and data. central collects the matching
  // central directory records, and each of those needs the offset of its local header in file.
  // Both are built in one pass, and central is appended after the loop.
  std::string file, central;
  for (const Entry& e : entries) {
    uint32_t offset = static_cast<uint32_t>(file.size());
    uint32_t crc = Crc32(e.data), size = static_cast<uint32_t>(e.data.size());
    // A name ending in '/' is a folder entry. Its central record gets the DOS directory attribute
    // 0x10 instead of the archive attribute 0x20.
    bool folder = !e.name.empty() && e.name.back() == '/';
    uint32_t flags = e.utf8Flag ? 0x800 : 0;
    Put(file, 0x04034b50, 4);
    // Method 0 means stored, so the compressed and uncompressed sizes written below are both the
    // data length.
    for (uint32_t v : {20u, flags, 0u, 0u}) Put(file, v, 2);  // version, flags, stored, time
    Put(file, 0x21, 2);                                     // date: 1980-01-01
    Put(file, crc, 4);
    Put(file, size, 4);
    Put(file, size, 4);
    Put(file, static_cast<uint32_t>(e.name.size()), 2);
    Put(file, 0, 2);
    file += e.name + e.data;
    Put(central, 0x02014b50, 4);
    for (uint32_t v : {20u, 20u, flags, 0u, 0u}) Put(central, v, 2);
    Put(central, 0x21, 2);
    Put(central, crc, 4);
    Put(central, size, 4);
    Put(central, size, 4);
    Put(central, static_cast<uint32_t>(e.name.size()), 2);
    for (int i = 0; i < 4; ++i) Put(central, 0, 2);  // extra, comment, disk, internal
    Put(central, folder ? 0x10 : 0x20, 4);
    Put(central, offset, 4);
    central += e.name;
  }
  // Taken before central is appended, because the end record must point at where the central
  // directory starts.
  uint32_t centralAt = static_cast<uint32_t>(file.size());
  file += central;
  // End-of-central-directory record: disk numbers 0, the entry count for this disk and in total,
  // the directory's size and offset, and an empty comment.
  Put(file, 0x06054b50, 4);
  Put(file, 0, 2);
  Put(file, 0, 2);
  Put(file, static_cast<uint32_t>(entries.size()), 2);
  Put(file, static_cast<uint32_t>(entries.size()), 2);
  Put(file, static_cast<uint32_t>(central.size()), 4);
  Put(file, centralAt, 4);
  Put(file, 0, 2);
  return file;
}

// An lzh file of level-0 headers with stored (-lh0-) data, names with "\" as LHA on
// Windows wrote them.
std::string Lzh(const std::vector<Entry>& entries) {
  std::string file;
  for (const Entry& e : entries) {
    // The header begins with the method id. The two size fields that follow are the packed and
    // original sizes, which are equal because -lh0- stores data unchanged.
    std::string h = "-lh0-";
    Put(h, static_cast<uint32_t>(e.data.size()), 4);
    Put(h, static_cast<uint32_t>(e.data.size()), 4);
    Put(h, 0x00210000, 4);  // 1980-01-01 00:00
    h.push_back(0x20);      // attribute: archive
    h.push_back(0);         // level 0
    // The one-byte name length is followed by the raw name, so "\" separators and code page 932
    // bytes reach the unpacker untouched.
    h.push_back(static_cast<char>(e.name.size()));
    h += e.name;
    Put(h, Crc16(e.data), 2);
    // The header checksum is the byte sum, mod 256, of h. The two bytes in front of h, its size
    // and this sum, are not counted.
    uint8_t sum = 0;
    for (unsigned char c : h) sum = static_cast<uint8_t>(sum + c);
    file.push_back(static_cast<char>(h.size()));
    file.push_back(static_cast<char>(sum));
    file += h + e.data;
  }
  // A header-size byte of zero ends the archive.
  file.push_back(0);
  return file;
}

// Returns the raw code page 932 bytes of text, so names can be stored as a Windows program would
// have stored them.
std::string Raw932(const std::u16string& text) { return cp932::encode(text); }

class Unpack : public testing::Test {
 protected:
  // Puts the binary and --unpack in front of args and runs in dir_. Only a timeout or a sanitizer
  // report is checked here; exit codes and output are left to the caller.
  harness::RunResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), {QUOREL_BIN, "--unpack"});
    harness::RunResult r = harness::Run(args, dir_);
    EXPECT_FALSE(r.timedOut);
    EXPECT_FALSE(harness::HasSanitizerReport(r.err)) << r.err;
    return r;
  }
  // Every file below the run folder, relative to it, in order.
  std::vector<std::string> Files() {
    std::vector<std::string> files;
    // Only regular files are listed, so folders made by unpacking do not appear. Sorting makes the
    // result independent of directory order.
    for (const auto& e : fs::recursive_directory_iterator(dir_))
      if (e.is_regular_file()) files.push_back(fs::relative(e.path(), dir_).string());
    std::sort(files.begin(), files.end());
    return files;
  }
  harness::TempDir temp_;
  // Canonical, so the absolute paths the program prints compare equal to paths built from dir_
  // even if the temporary folder lies behind a symlink.
  fs::path dir_ = fs::canonical(temp_.Path());
};

// Loads the picture as $@form plus a "\" name whose case differs from the stored 表.bmp. The
// message "ok" is then the last transcript line only if that load succeeded.
const std::string kScript = "/pload 1,$@form+\"データ\\表.BMP\",0,0\n/msg \"ok\"\n";

std::string OnePixelBitmap() {
  std::string picture = "BM";  // 1 by 1 pixel, 24 bits
  // The size 58 is a 14-byte file header, a 40-byte info header and one 4-byte pixel row. Pixels
  // start at offset 54.
  for (uint32_t v : {58u, 0u, 54u, 40u, 1u, 1u}) Put(picture, v, 4);
  Put(picture, 1, 2);
  Put(picture, 24, 2);
  for (int i = 0; i < 6; ++i) Put(picture, 0, 4);
  Put(picture, 0x00FF0000, 4);
  return picture;
}

TEST_F(Unpack, ZipAndLzhNamesAreDecodedFromCodePage932AndTheStartScriptIsNamed) {
  const std::string picture = OnePixelBitmap();
  const std::string game = Raw932(u"ゲーム");
  // The zip has a folder entry ending in "/" and a name joined with "\", so the unpacker has to
  // accept both separators.
  harness::WriteFile(dir_ / "game.zip", Zip({{game + "/", ""},
                                             {game + "/START.QRS", *harness::ToScriptBytes(kScript)},
                                             {game + "\\" + Raw932(u"データ\\表.bmp"), picture}}));
  // The lzh has no folder entries, so folders must be created from the entry names alone.
  harness::WriteFile(dir_ / "GAME2.LZH", Lzh({{game + "\\START.QRS", *harness::ToScriptBytes(kScript)},
                                              {game + "\\" + Raw932(u"データ\\表.bmp"), picture}}));
  const struct {
    std::vector<std::string> args;
    std::string folder;
  } cases[] = {
      {{"game.zip"}, "game"},
      {{"GAME2.LZH", "out/lzh"}, "out/lzh"},
  };
  for (const auto& c : cases) {
    harness::RunResult r = Run(c.args);
    EXPECT_EQ(r.exitCode, 0) << c.args[0] << "\n" << r.err;
    fs::path start = dir_ / c.folder / "ゲーム" / "START.QRS";
    // On success the program prints only the start script's full path on standard output.
    EXPECT_EQ(r.out, start.string() + "\n") << r.err;
    EXPECT_EQ(harness::ReadFile(dir_ / c.folder / "ゲーム" / "データ" / "表.bmp"), picture) << c.args[0];
    // Running the unpacked start script shows that the decoded names work. The transcript ends in
    // "ok" only if /pload found the picture.
    harness::RunResult run = harness::Run({QUOREL_BIN, "--headless", "--transcript", "t", start.string()}, dir_);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(harness::SplitLines(harness::ReadFile(dir_ / "t")),
              (std::vector<std::string>{"title\tQuorel Ver0.98.2", "text\t0\t0\t0\tok"}));
  }
}

// A game zipped on Linux by `zip -r`: UTF-8 names without the zip's UTF-8 flag.
TEST_F(Unpack, AZipWhoseNamesAreAllUtf8IsReadAsUtf8) {
  fs::create_directories(dir_ / "src" / "ゲーム" / "データ");
  harness::WriteFile(dir_ / "src" / "ゲーム" / "START.QRS", *harness::ToScriptBytes(kScript));
  harness::WriteFile(dir_ / "src" / "ゲーム" / "データ" / "表.bmp", OnePixelBitmap());
  // Builds the archive with the system zip tool so the names are exactly as that tool writes them.
  // This needs /usr/bin/zip to be present.
  harness::RunResult zip = harness::Run({"/usr/bin/zip", "-q", "-r", "../game.zip", "ゲーム"}, dir_ / "src");
  ASSERT_EQ(zip.exitCode, 0) << zip.err;
  harness::RunResult r = Run({"game.zip"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  fs::path start = dir_ / "game" / "ゲーム" / "START.QRS";
  EXPECT_EQ(r.out, start.string() + "\n") << r.err;
  EXPECT_EQ(harness::ReadFile(dir_ / "game" / "ゲーム" / "データ" / "表.bmp"), OnePixelBitmap());
  harness::RunResult run = harness::Run({QUOREL_BIN, "--headless", "--transcript", "t", start.string()}, dir_);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(harness::SplitLines(harness::ReadFile(dir_ / "t")),
            (std::vector<std::string>{"title\tQuorel Ver0.98.2", "text\t0\t0\t0\tok"}));
}

// One code page 932 name makes the archive's unmarked names code page 932; a name
// marked as UTF-8 stays UTF-8.
TEST_F(Unpack, AnArchiveWithACodePage932NameReadsOnlyMarkedNamesAsUtf8) {
  harness::WriteFile(dir_ / "mixed.zip", Zip({{Raw932(u"表.txt"), "a"},
                                              {"\xE8\xA1\xA8.txt", "b"},
                                              {"\xE8\xA1\xA8\xE7\xB4\x99.txt", "c", true}}));
  harness::RunResult r = Run({"mixed.zip"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The code page 932 name decodes as written and the flagged name stays UTF-8. The unflagged
  // UTF-8 bytes are read as code page 932, which gives the last, different name.
  EXPECT_EQ(Files(), (std::vector<std::string>{"mixed.zip", "mixed/表.txt", "mixed/表紙.txt", "mixed/陦ｨ.txt"}));
}

TEST_F(Unpack, EntriesThatWouldLeaveTheFolderAreRefusedByName) {
  const std::vector<Entry> hostile = {
      {"ok.txt", "fine"},
      {"../evil1.txt", "x"},
      {"/tmp/evil2.txt", "x"},
      {"sub/../../evil3.txt", "x"},
      {"C:\\evil4.txt", "x"},
      {"..\\evil5.txt", "x"},
  };
  harness::WriteFile(dir_ / "bad.zip", Zip(hostile));
  harness::WriteFile(dir_ / "bad.lzh", Lzh(hostile));
  for (const char* archive : {"bad.zip", "bad.lzh"}) {
    // Recreated on each pass because the loop ends by removing it. Unpacking two levels deep means
    // an escape still lands inside dir_, where Files() would show it.
    fs::create_directories(dir_ / "in" / "deeper");
    harness::RunResult r = Run({archive, "in/deeper"});
    EXPECT_EQ(r.exitCode, 1) << archive << r.err;
    // The messages show names with "\" turned into "/", as the expected C:/evil4.txt and
    // ../evil5.txt show.
    for (const char* name : {"../evil1.txt", "sub/../../evil3.txt", "C:/evil4.txt", "../evil5.txt"})
      EXPECT_NE(r.err.find(std::string("refused ") + name + ":"), std::string::npos) << archive << "\n" << r.err;
    EXPECT_NE(r.err.find("refused /tmp/evil2.txt: an absolute name"), std::string::npos) << r.err;
    // Checks the real absolute path, outside the test folder.
    EXPECT_FALSE(fs::exists("/tmp/evil2.txt"));
    // Only ok.txt is written, and only under the target. Any escaped entry would show up as an
    // extra file here.
    EXPECT_EQ(Files(), (std::vector<std::string>{"bad.lzh", "bad.zip", "in/deeper/ok.txt"})) << archive;
    fs::remove_all(dir_ / "in");
  }
}

TEST_F(Unpack, UsageAndUnreadableArchives) {
  harness::WriteFile(dir_ / "plain.zip", "not an archive");
  // No archive, or more than two arguments, is a usage error with exit 2, which is distinct from
  // exit 1 for an archive that cannot be read.
  EXPECT_EQ(Run({}).exitCode, 2);
  EXPECT_EQ(Run({"a.zip", "b", "c"}).exitCode, 2);
  // A missing file, bytes that are no archive, an endless device and a folder all fail with the
  // same "cannot read" message.
  for (const char* name : {"none.zip", "plain.zip", "/dev/zero", "."}) {
    harness::RunResult r = Run({name, "out"});
    EXPECT_EQ(r.exitCode, 1) << name;
    EXPECT_NE(r.err.find("quorel: cannot read"), std::string::npos) << r.err;
  }
  // Failing archives must not leave the target folder behind.
  EXPECT_FALSE(fs::exists(dir_ / "out"));
  harness::RunResult help = harness::Run({QUOREL_BIN, "--help"}, dir_);
  EXPECT_NE(help.out.find("--unpack ARCHIVE [FOLDER]"), std::string::npos) << help.out;
}

}  // namespace
