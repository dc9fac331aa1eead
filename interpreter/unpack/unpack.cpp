#include "unpack/unpack.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <optional>

#include "paths.h"
#include "regular_file.h"
#include "utf8.h"

namespace unpack {

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage = "usage: quorel --unpack ARCHIVE [FOLDER]\n";

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

bool IsUtf8(std::string_view bytes) {
  char32_t c;
  for (size_t i = 0; i < bytes.size();) {
    size_t used = utf8::decodeAt(bytes, i, c);
    if (c == 0xFFFD && used == 1) return false;
    i += used;
  }
  return true;
}

// A reader of the archive from the start of `fd`, and whether it opened.
archive* OpenArchive(int fd, const char* options, bool& opened) {
  archive* a = archive_read_new();
  archive_read_support_filter_all(a);
  archive_read_support_format_all(a);
  if (options) archive_read_set_options(a, options);
  opened = archive_read_open_fd(a, fd, 65536) == ARCHIVE_OK;
  return a;
}

// Whether the archive is a zip and the name of every entry is valid UTF-8, as names
// zipped on Linux are and code page 932 names with Japanese in them almost never
// are. Reads the archive through once, from the start of `fd`, and goes back there.
bool ZipNamesAreUtf8(int fd) {
  bool opened, zip = false, all = true;
  archive* a = OpenArchive(fd, nullptr, opened);
  archive_entry* entry;
  for (int r = opened ? ARCHIVE_OK : ARCHIVE_FATAL; all && r != ARCHIVE_EOF && r >= ARCHIVE_WARN;) {
    r = archive_read_next_header(a, &entry);
    if (r == ARCHIVE_OK || r == ARCHIVE_WARN) {
      const char* raw = archive_entry_pathname(entry);
      all = raw && IsUtf8(raw);
      zip = (archive_format(a) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_ZIP;
    }
  }
  archive_read_free(a);
  lseek(fd, 0, SEEK_SET);
  return zip && all;
}

// The entry's name, converted by the archive reader as the whole archive's names
// call for: names not marked as UTF-8 are read as code page 932 unless all are UTF-8.
std::u16string EntryName(archive_entry* entry) {
  if (const char* utf8 = archive_entry_pathname_utf8(entry)) return paths::FromHostBytes(utf8);
  const char* raw = archive_entry_pathname(entry);
  return raw ? paths::EntryText(raw) : std::u16string();
}

// The components below the folder, or why the name is refused.
std::optional<std::string> Components(const std::u16string& name, std::vector<std::u16string>& parts) {
  if (name.empty()) return "an empty name";
  if (IsSeparator(name.front())) return "an absolute name";
  size_t i = 0;
  while (i < name.size()) {
    size_t end = i;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    std::u16string part = name.substr(i, end - i);
    i = end + 1;
    if (part.empty() || part == u".") continue;
    if (part == u"..") return "a name that leads out of the folder (..)";
    if (part.find(u':') != std::u16string::npos) return "an absolute name (a drive)";
    parts.push_back(std::move(part));
  }
  if (parts.empty()) return "an empty name";
  return std::nullopt;
}

std::optional<std::string> WriteFile(archive* a, const fs::path& target) {
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  if (ec) return ec.message();
  int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return std::string(std::strerror(errno));
  char buffer[65536];
  la_ssize_t n;
  std::optional<std::string> failure;
  while ((n = archive_read_data(a, buffer, sizeof buffer)) > 0) {
    if (write(fd, buffer, static_cast<size_t>(n)) != n) {
      failure = std::strerror(errno);
      break;
    }
  }
  if (n < 0) failure = archive_error_string(a);
  close(fd);
  return failure;
}

// Writes one entry below the folder; the reason when it was refused or failed.
std::optional<std::string> Extract(archive* a, archive_entry* entry, const fs::path& folder) {
  std::vector<std::u16string> parts;
  if (auto refused = Components(EntryName(entry), parts)) return refused;
  fs::path target = folder;
  for (const std::u16string& part : parts) target /= paths::HostBytes(part);
  if (archive_entry_hardlink(entry) || archive_entry_symlink(entry)) return "a link";
  switch (archive_entry_filetype(entry)) {
    case AE_IFDIR: {
      std::error_code ec;
      fs::create_directories(target, ec);
      return ec ? std::optional<std::string>(ec.message()) : std::nullopt;
    }
    case AE_IFREG: return WriteFile(a, target);
    default: return "not a file or folder";
  }
}

// start.qrx, else start.qrs, in any letter case, in the folder or one below it.
std::optional<fs::path> FindStartScript(const fs::path& folder) {
  std::vector<fs::path> places = {folder};
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.is_directory()) places.push_back(e.path());
  std::sort(places.begin() + 1, places.end());
  for (const char16_t* wanted : {u"start.qrx", u"start.qrs"}) {
    for (const fs::path& place : places) {
      std::vector<fs::path> found;
      for (const auto& e : fs::directory_iterator(place, ec))
        if (e.is_regular_file() && paths::FoldCase(paths::EntryText(e.path().filename().native())) == wanted)
          found.push_back(e.path());
      std::sort(found.begin(), found.end());
      if (!found.empty()) return found.front();
    }
  }
  return std::nullopt;
}

// Every entry in turn, from the first one already read; refused and failed ones are
// named on `err` and make the status 1.
int ExtractAll(archive* a, archive_entry* entry, const std::string& name, const fs::path& folder,
               int& written, std::FILE* err) {
  int status = 0;
  for (;;) {
    if (auto problem = Extract(a, entry, folder)) {
      std::fprintf(err, "quorel: refused %s: %s\n",
                   paths::HostBytes(paths::WithSlashes(EntryName(entry))).c_str(), problem->c_str());
      status = 1;
    } else {
      ++written;
    }
    int r = archive_read_next_header(a, &entry);
    if (r == ARCHIVE_EOF) return status;
    if (r < ARCHIVE_WARN) {
      std::fprintf(err, "quorel: %s: %s\n", name.c_str(), archive_error_string(a));
      return 1;
    }
  }
}

}  // namespace

std::string DefaultFolder(const std::string& archive) {
  fs::path path(archive);
  if (!path.has_extension() || path.stem().empty()) return archive + "_files";
  return (path.parent_path() / path.stem()).string();
}

int Run(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  if (args.empty() || args.size() > 2 || args[0].empty()) {
    std::fputs(kUsage, err);
    return 2;
  }
  const std::string& name = args[0];
  fs::path folder = args.size() == 2 ? fs::path(args[1]) : fs::path(DefaultFolder(name));
  if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "");
  int error = 0;
  int fd = regularfile::OpenForReading(name, error);
  if (fd < 0) {
    std::fprintf(err, "quorel: cannot read %s: %s\n", name.c_str(),
                 error == EINVAL ? "not a regular file" : std::strerror(error));
    return 1;
  }
  bool opened;
  archive* a = OpenArchive(fd, ZipNamesAreUtf8(fd) ? "hdrcharset=UTF-8" : "hdrcharset=CP932", opened);
  int status = 1;
  int written = 0;
  archive_entry* first = nullptr;
  std::error_code ec;
  // The first entry is read before the folder is made: a file that is no archive makes nothing.
  int r = opened ? archive_read_next_header(a, &first) : ARCHIVE_FATAL;
  if (r < ARCHIVE_WARN) {
    std::fprintf(err, "quorel: cannot read %s: %s\n", name.c_str(), archive_error_string(a));
  } else if (fs::create_directories(folder, ec); ec) {
    std::fprintf(err, "quorel: cannot make %s: %s\n", folder.c_str(), ec.message().c_str());
  } else {
    status = r == ARCHIVE_EOF ? 0 : ExtractAll(a, first, name, folder, written, err);
  }
  archive_read_free(a);
  close(fd);
  if (r < ARCHIVE_WARN || ec) return status;
  std::fprintf(err, "quorel: unpacked %d entries into %s\n", written, folder.c_str());
  if (auto start = FindStartScript(folder)) {
    std::fprintf(out, "%s\n", fs::absolute(*start, ec).lexically_normal().c_str());
  } else {
    std::fprintf(err, "quorel: no start script (start.qrx or start.qrs) in %s\n", folder.c_str());
  }
  return status;
}

}  // namespace unpack
