#include "encode.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>

#include "scriptformat.h"
#include "utf8.h"
#include "utf8_source.h"

namespace encoder {

namespace {

std::string Reason(int error) { return std::string("(") + std::strerror(error) + ")"; }

// Reads the whole file; the source may be the output file itself.
std::optional<std::string> ReadAll(const std::string& path, std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return path + "を開けませんでした。" + Reason(errno);
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  int error = std::ferror(f) ? errno : 0;
  std::fclose(f);
  if (error) return path + "を読み込めませんでした。" + Reason(error);
  return std::nullopt;
}

std::optional<std::string> WriteAll(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return path + "を作成できませんでした。" + Reason(errno);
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

std::optional<std::string> EncodeScript(const std::string& source, const std::string& output,
                                        uint8_t key) {
  std::string plain;
  if (auto failure = ReadAll(source, plain)) return failure;
  if (utf8::startsWithMark(plain))
    if (auto failure = Utf8ToCodePage932(source, plain)) return failure;
  return WriteAll(output, scriptformat::encipher(plain, key));
}

}  // namespace encoder
