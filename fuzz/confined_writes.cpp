// File writes confined to the scratch folder. A script may name any path, and
// the fuzzers run as whoever started them, so while a script runs every C
// library entry that creates, writes, renames or removes a file is checked
// here first: a path outside the scratch folder fails with EACCES, as for a
// file the user may not write. Reading is left alone, and so are libFuzzer's
// files of failing inputs, which it writes when a run times out.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "harness.h"

namespace {

// Set only while a ConfinedWrites object lives; at any other time every wrapper passes straight
// through to the C library.
bool gConfined = false;

// The base for a relative path: the current folder, or the folder `dirfd` is open on, read back
// from /proc/self/fd. On failure it is empty, so "x" becomes "/x", outside the scratch folder, and
// is refused.
std::string FolderOf(int dirfd) {
  char buffer[PATH_MAX];
  if (dirfd == AT_FDCWD) return getcwd(buffer, sizeof buffer) ? buffer : "";
  std::string link = "/proc/self/fd/" + std::to_string(dirfd);
  ssize_t n = readlink(link.c_str(), buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : "";
}

// The path with "." and ".." worked out by its text alone.
std::string Normal(const std::string& path) {
  // Worked by text alone: "/s/a/../../etc/x" gives "/etc/x", and ".." at the root stays at the
  // root, so a relative climb out of the scratch folder is caught.
  std::vector<std::string> parts;
  size_t at = 0;
  while (at <= path.size()) {
    size_t slash = path.find('/', at);
    if (slash == std::string::npos) slash = path.size();
    std::string part = path.substr(at, slash - at);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = slash + 1;
  }
  std::string out;
  for (const std::string& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

// A "/" must follow the folder, so "/tmp/q-abc2/x" is not inside "/tmp/q-abc", and the folder
// itself is not inside either.
bool Inside(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         path[folder.size()] == '/';
}

// A file libFuzzer writes for a failing input: its prefix, a kind and a hash.
bool IsArtifact(const std::string& path) {
  // The prefix is compared as text on the unnormalised path; after it, only a plain file name
  // starting with one of the kinds is let through.
  const std::string& prefix = quorel::fuzz::ArtifactPrefix();
  if (path.compare(0, prefix.size(), prefix) != 0) return false;
  std::string name = path.substr(prefix.size());
  if (name.find('/') != std::string::npos) return false;
  for (const char* kind : {"crash-", "timeout-", "oom-", "leak-", "slow-unit-", "mismatch-"})
    if (name.rfind(kind, 0) == 0) return true;
  return false;
}

bool Allowed(const char* path, int dirfd = AT_FDCWD) {
  // A null path is passed on unchecked, so the C library reports its own error for it.
  if (!gConfined || !path) return true;
  std::string full = path[0] == '/' ? path : FolderOf(dirfd) + "/" + path;
  if (IsArtifact(full)) return true;
  if (!Inside(Normal(full), quorel::fuzz::Scratch())) return false;
  // Any allowed write marks the scratch folder as written, so RestoreScratch rebuilds it before
  // the next run.
  quorel::fuzz::NoteScratchWritten();
  return true;
}

// O_RDONLY is zero, so an open for reading alone has none of these bits and is never checked.
bool Writes(int flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND)) != 0; }
// "r+" counts as writing through its "+".
bool Writes(const char* mode) { return mode && std::strpbrk(mode, "wa+") != nullptr; }

template <typename F>
F Real(const char* name) {
  // RTLD_NEXT finds the next definition after this library's, the C library's own, so a wrapper
  // never calls itself.
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

int Refused() {
  errno = EACCES;
  return -1;
}

// The third argument of open exists only with O_CREAT or O_TMPFILE; it is read as int because a
// variadic mode_t arrives promoted, and 0 is passed on otherwise.
mode_t ModeArgument(int flags, va_list args) {
  return (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

}  // namespace

namespace quorel::fuzz {
// RunScriptFile makes one of these around each script run.
ConfinedWrites::ConfinedWrites() { gConfined = true; }
ConfinedWrites::~ConfinedWrites() { gConfined = false; }
}  // namespace quorel::fuzz

// Each generated wrapper looks the real function up once, on its first call, and keeps it in a
// function-local static.
#define QUOREL_FOPEN(name)                                                     \
  std::FILE* name(const char* path, const char* mode) {                        \
    if (Writes(mode) && !Allowed(path)) return errno = EACCES, nullptr;        \
    static auto real = Real<std::FILE* (*)(const char*, const char*)>(#name);  \
    return real(path, mode);                                                   \
  }

#define QUOREL_OPEN(name)                                                      \
  int name(const char* path, int flags, ...) {                                 \
    va_list args;                                                              \
    va_start(args, flags);                                                     \
    mode_t mode = ModeArgument(flags, args);                                   \
    va_end(args);                                                              \
    if (Writes(flags) && !Allowed(path)) return Refused();                     \
    static auto real = Real<int (*)(const char*, int, ...)>(#name);            \
    return real(path, flags, mode);                                            \
  }

#define QUOREL_OPENAT(name)                                                    \
  int name(int dirfd, const char* path, int flags, ...) {                      \
    va_list args;                                                              \
    va_start(args, flags);                                                     \
    mode_t mode = ModeArgument(flags, args);                                   \
    va_end(args);                                                              \
    if (Writes(flags) && !Allowed(path, dirfd)) return Refused();              \
    static auto real = Real<int (*)(int, const char*, int, ...)>(#name);       \
    return real(dirfd, path, flags, mode);                                     \
  }

extern "C" {

// The 64-bit names are wrapped too, since a library may call either entry.
QUOREL_FOPEN(fopen)
QUOREL_FOPEN(fopen64)
QUOREL_OPEN(open)
QUOREL_OPEN(open64)
QUOREL_OPENAT(openat)
QUOREL_OPENAT(openat64)

std::FILE* freopen(const char* path, const char* mode, std::FILE* stream) {
  // A null path only changes the stream's mode, so it is passed on without a check.
  if (path && Writes(mode) && !Allowed(path)) return errno = EACCES, nullptr;
  static auto real = Real<std::FILE* (*)(const char*, const char*, std::FILE*)>("freopen");
  return real(path, mode, stream);
}

// creat always writes, so it is checked without looking at flags.
int creat(const char* path, mode_t mode) {
  if (!Allowed(path)) return Refused();
  static auto real = Real<int (*)(const char*, mode_t)>("creat");
  return real(path, mode);
}

int rename(const char* from, const char* to) {
  // Both ends are checked, so moving a file into or out of the scratch folder is refused alike.
  if (!Allowed(from) || !Allowed(to)) return Refused();
  static auto real = Real<int (*)(const char*, const char*)>("rename");
  return real(from, to);
}

int unlink(const char* path) {
  if (!Allowed(path)) return Refused();
  static auto real = Real<int (*)(const char*)>("unlink");
  return real(path);
}

int remove(const char* path) {
  if (!Allowed(path)) return Refused();
  static auto real = Real<int (*)(const char*)>("remove");
  return real(path);
}

int mkdir(const char* path, mode_t mode) {
  if (!Allowed(path)) return Refused();
  static auto real = Real<int (*)(const char*, mode_t)>("mkdir");
  return real(path, mode);
}

int rmdir(const char* path) {
  if (!Allowed(path)) return Refused();
  static auto real = Real<int (*)(const char*)>("rmdir");
  return real(path);
}

int truncate(const char* path, off_t length) {
  if (!Allowed(path)) return Refused();
  static auto real = Real<int (*)(const char*, off_t)>("truncate");
  return real(path, length);
}

}  // extern "C"
