// Text in and out of the program: code page 932 and UTF-8 round trips, data
// file fields written back and read again, and a plain script and its
// enciphered form loaded into the same pieces and labels.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/faults.h"
#include "core/run.h"
#include "cp932.h"
#include "functions/signed_number.h"
#include "harness.h"
#include "input/data_field.h"
#include "outcome.h"
#include "scriptformat.h"
#include "seed_kinds.h"
#include "utf8.h"
#include "utf8_source.h"

namespace quorel::fuzz {
namespace {

constexpr int kMostFields = 2000;

[[noreturn]] void Fail(const char* what, const Text& text) {
  std::fprintf(stderr, "%s: \"%s\"\n", what, cp932::toUtf8(text).c_str());
  std::abort();
}

void RequireSameText(const char* what, const Text& text, const Text& expected, const Text& back) {
  if (back == expected) return;
  size_t at = 0;
  while (at < back.size() && at < expected.size() && back[at] == expected[at]) ++at;
  std::fprintf(stderr, "character %zu: U+%04X came back as U+%04X\n", at,
               at < expected.size() ? unsigned(expected[at]) : 0u, at < back.size() ? unsigned(back[at]) : 0u);
  Fail(what, text);
}

// Each character the code page can carry comes back from its bytes (a character
// the code page only approximates, such as U+00A2, comes back as the one its code
// stands for), by the data file's reading and, unless a character's one byte is one
// the script reader takes as the first of two (0x7F, 0x80, 0xA0), by the script
// reader's; the others are written as "?". UTF-16 goes to UTF-8 and back unchanged.
void CheckRoundTrips(const Text& text) {
  Text expected;
  bool loaderReadsBack = true;
  for (char16_t c : text) {
    uint8_t bytes[2];
    int n = cp932::encodeChar(c, bytes);
    if (n == 0)
      expected.push_back(u'?');
    else if (n == 1 && cp932::isLeadByte(bytes[0]))
      expected.push_back(c);  // the script reader would take it as the first of two
    else
      expected += cp932::decode(std::string_view(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n)));
    if (n == 1 && cp932::isLeadByte(bytes[0])) loaderReadsBack = false;
  }
  std::string encoded = cp932::encode(text);
  RequireSameText("code page 932 round trip of a data file", text, expected, DecodeDataBytes(encoded));
  if (loaderReadsBack) RequireSameText("code page 932 round trip of a script", text, expected, cp932::decode(encoded));
  bool pairedSurrogates = true;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
      ++i;
    else if (c >= 0xD800 && c <= 0xDFFF)
      pairedSurrogates = false;
  }
  if (pairedSurrogates && cp932::fromUtf8(cp932::toUtf8(text)) != text) Fail("UTF-8 round trip", text);
}

// The fields of a data file held in memory.
// Reading stops at the first fault, whose number goes to `fault`.
template <typename Each>
void ForEachField(const std::string& bytes, Each each, int* fault = nullptr) {
  std::string copy = bytes;
  std::FILE* f = fmemopen(copy.data(), copy.size(), "rb");
  if (!f) return;
  for (int n = 0; n < kMostFields && !AtEndOfData(f); ++n) {
    DataField field;
    try {
      field = ReadDataField(f);
    } catch (const RuntimeFault& e) {
      if (fault) *fault = e.number;
      break;
    }
    each(field);
  }
  std::fclose(f);
}

DataField ReadBack(const std::string& line, int* fault = nullptr) {
  DataField back;
  int fields = 0;
  ForEachField(
      line,
      [&](const DataField& field) {
        back = field;
        ++fields;
      },
      fault);
  if (fields != 1) back.kind = DataField::kEmpty;
  return back;
}

// What /write makes of a string, read again, is the string, whenever the string
// holds nothing that the reader takes apart (a comma, a line end, a leading
// blank or double quote) and every character has its bytes in the code page.
bool ReadsBackUnchanged(const Text& s) {
  if (s.empty() || s[0] == u' ' || s[0] == u'\t' || s[0] == u'"') return false;
  for (char16_t c : s) {
    uint8_t bytes[2];
    if (c == u',' || c == u'\r' || c == u'\n' || cp932::encodeChar(c, bytes) == 0) return false;
  }
  return true;
}

void CheckDataFields(const std::string& bytes) {
  ForEachField(bytes, [](const DataField& field) {
    if (field.kind == DataField::kNumber) {
      Text written = SignedNumberText(field.number);
      DataField back = ReadBack(cp932::encode(written) + "\r\n");
      if (back.kind != DataField::kNumber || SignedNumberText(back.number) != written)
        Fail("a number written and read back", written);
    } else if (field.kind == DataField::kString && ReadsBackUnchanged(field.text)) {
      int fault = 0;
      DataField back = ReadBack(cp932::encode(field.text) + "\r\n", &fault);
      // A string that looks like a number reads back as one, or as its overflow
      // when its exponent is beyond a value's range ("1E999").
      if (back.kind == DataField::kNumber || fault == kFaultOverflow) return;
      if (back.kind != DataField::kString || back.text != field.text)
        Fail("a string written and read back", field.text);
    }
  });
}

struct Loaded {
  Outcome outcome;
  std::vector<std::pair<Text, bool>> pieces;
  std::vector<std::tuple<Text, int32_t, int32_t>> labels;
};

Loaded Load(const std::string& name, int enciphered) {
  FuzzHost host;
  Interp in;
  in.host = &host;
  in.appFolder = cp932::fromUtf8(Scratch() + "/");
  in.scriptPath = cp932::fromUtf8(Scratch() + "/" + name);
  in.enciphered = enciphered;
  Loaded l;
  l.outcome = Try([&] {
    LoadScript(in);
    return ScriptValue{};
  });
  if (l.outcome.kind != Outcome::kValue) l.outcome.value = ScriptValue::Number(ShownLine(in));
  for (size_t i = 1; i < in.pieces.size(); ++i) l.pieces.emplace_back(in.pieces[i].text, in.pieces[i].lineEnd);
  for (const Label& label : in.labels) l.labels.emplace_back(label.name, label.piece, label.line);
  return l;
}

bool LoneCarriageReturn(const std::string& bytes) {
  for (size_t at = bytes.find('\r'); at != std::string::npos; at = bytes.find('\r', at + 1))
    if (at + 1 >= bytes.size() || bytes[at + 1] != '\n') return true;
  return false;
}

// The enciphered file is what the encoder makes: a plain script in UTF-8 (with its
// mark, or told by its bytes) is turned into code page 932 with CR LF line ends first. The byte after a CR is dropped unread,
// so a UTF-8 script is compared only when every CR has its LF.
void CheckEnciphered(const std::string& plain, uint8_t keySeed) {
  uint8_t key = static_cast<uint8_t>(scriptformat::kFirstKey + keySeed % scriptformat::kKeyCount);
  std::string encoded = plain;
  if ((utf8::startsWithMark(plain) || utf8::looksLikeUtf8(plain)) &&
      (LoneCarriageReturn(plain) || encoder::Utf8ToCodePage932("plain.qrs", encoded)))
    return;
  WriteScratchFile("plain.qrs", plain);
  WriteScratchFile("plain.qrx", scriptformat::encipher(encoded, key));
  Loaded a = Load("plain.qrs", 0);
  Loaded b = Load("plain.qrx", 1);
  RequireSame("loading a script plain and enciphered", cp932::decode(plain), a.outcome, b.outcome);
  if (a.pieces != b.pieces) {
    size_t at = 0;
    while (at < a.pieces.size() && at < b.pieces.size() && a.pieces[at] == b.pieces[at]) ++at;
    auto show = [at](const Loaded& l) {
      return at < l.pieces.size() ? cp932::toUtf8(l.pieces[at].first) + (l.pieces[at].second ? " (line end)" : "") : "none";
    };
    std::fprintf(stderr, "piece %zu of %zu and %zu: \"%s\" plain, \"%s\" enciphered\n", at + 1, a.pieces.size(),
                 b.pieces.size(), show(a).c_str(), show(b).c_str());
    Fail("pieces of the plain and the enciphered script", cp932::decode(plain));
  }
  if (a.labels != b.labels) Fail("labels of the plain and the enciphered script", cp932::decode(plain));
}

}  // namespace
}  // namespace quorel::fuzz

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  quorel::fuzz::SetUp(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorel::fuzz;
  if (size == 0) return 0;
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % fuzzseed::kTextModeCount) {
    case fuzzseed::kCodePage % fuzzseed::kTextModeCount: CheckRoundTrips(cp932::decode(bytes)); break;
    case fuzzseed::kUtf8 % fuzzseed::kTextModeCount: CheckRoundTrips(cp932::fromUtf8(bytes)); break;
    case fuzzseed::kDataFile % fuzzseed::kTextModeCount: CheckDataFields(bytes); break;
    default: CheckEnciphered(bytes, data[0]); break;
  }
  return 0;
}
