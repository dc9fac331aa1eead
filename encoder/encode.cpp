#include "encode.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <random>

#include "regular_file.h"
#include "scriptformat.h"
#include "utf8.h"
#include "utf8_source.h"

namespace encoder {

namespace {

// The largest script encoded: the plain and the enciphered bytes are both held.
constexpr size_t kMaxSourceBytes = size_t{256} << 20;

std::string Reason(int error) {
  if (error == EINVAL) return "(not a regular file)";
  return std::string("(") + std::strerror(error) + ")";
}

// Reads the whole file; the source may be the output file itself. Only a regular
// file is read, and no more of it than the encoder takes.
std::optional<std::string> ReadAll(const std::string& path, std::string& bytes) {
  int error = 0;
  int fd = regularfile::OpenForReading(path, error);
  if (fd < 0) return path + "を開けませんでした。" + Reason(error);
  switch (regularfile::ReadAll(fd, kMaxSourceBytes, bytes, error)) {
    case regularfile::ReadResult::kTooLarge:
      return path + "は大きすぎて暗号化できません。(" + std::to_string(kMaxSourceBytes >> 20) +
             " MiBまで)";
    case regularfile::ReadResult::kFailed:
      return path + "を読み込めませんでした。" + Reason(error);
    default:
      return std::nullopt;
  }
}

std::optional<std::string> WriteAll(const std::string& path, const std::string& bytes) {
  int openError = 0;
  std::FILE* f = regularfile::OpenStreamForWriting(path, openError);
  if (!f) return path + "を作成できませんでした。" + Reason(openError);
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  int error = errno;
  if (std::fclose(f) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written) return path + "に書き込めませんでした。" + Reason(error);
  return std::nullopt;
}

}  // namespace

uint8_t ChooseKey() {
  auto seed = std::chrono::high_resolution_clock::now().time_since_epoch().count();
  std::mt19937 generator(static_cast<std::mt19937::result_type>(seed ^ (seed >> 32)));
  double r = std::uniform_real_distribution<double>(0.0, 1.0)(generator);
  int offset = std::min(static_cast<int>(r * scriptformat::kKeyCount), scriptformat::kKeyCount - 1);
  return static_cast<uint8_t>(scriptformat::kFirstKey + offset);
}

// Whether the plain bytes are UTF-8 text, by the rules quorel reads a plain script with.
static bool IsUtf8Source(std::string_view plain, scriptformat::Encoding encoding) {
  if (utf8::startsWithMark(plain)) return true;
  if (encoding != scriptformat::Encoding::kGuess) return encoding == scriptformat::Encoding::kUtf8;
  return utf8::looksLikeUtf8(plain);
}

std::optional<std::string> EncodeScript(const std::string& source, const std::string& output,
                                        uint8_t key, scriptformat::Encoding encoding) {
  try {
    std::string plain;
    if (auto failure = ReadAll(source, plain)) return failure;
    if (IsUtf8Source(plain, encoding))
      if (auto failure = Utf8ToCodePage932(source, plain)) return failure;
    return WriteAll(output, scriptformat::encipher(plain, key));
  } catch (const std::bad_alloc&) {
    return source + "を暗号化するメモリが足りません。";
  }
}

}  // namespace encoder
