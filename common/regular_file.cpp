/*
 * Opens files only when they are regular, or character devices when writing. Every refusal is
 * reported through an errno-style out parameter, and the descriptor is closed on each failure.
 * Opening is non-blocking so that a FIFO cannot stall it. ReadAll then reads the kept descriptor
 * up to a byte cap.
 */
#include "regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace regularfile {

namespace {

// Keeps `fd` when it is a regular file (or, when allowed, a character device).
int KeepIfRegular(int fd, bool allowDevice, int& error) {
  struct stat st;
  if (fstat(fd, &st) != 0) {
    error = errno;
  } else if (S_ISREG(st.st_mode) || (allowDevice && S_ISCHR(st.st_mode))) {
    // Once the file is accepted, blocking is restored so that later reads and writes wait
    // normally.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
  } else {
    error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  }
  close(fd);
  return -1;
}

std::FILE* Stream(int fd, const char* mode, int& error) {
  if (fd < 0) return nullptr;
  std::FILE* f = fdopen(fd, mode);
  if (!f) {
    error = errno;
    close(fd);
  }
  return f;
}

}  // namespace

int OpenForReading(const std::string& host, int& error) {
  int fd = open(host.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    // open reports ENXIO for a socket, which callers get as EINVAL, like other files that are not
    // regular.
    error = errno == ENXIO ? EINVAL : errno;  // a socket
    return -1;
  }
  return KeepIfRegular(fd, false, error);
}

std::FILE* OpenStreamForReading(const std::string& host, int& error) {
  return Stream(OpenForReading(host, error), "rb", error);
}

int OpenForWriting(const std::string& host, int& error) {
  int fd = open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = errno == ENXIO ? EINVAL : errno;  // a FIFO without a reader, a socket
    return -1;
  }
  return KeepIfRegular(fd, true, error);
}

std::FILE* OpenStreamForWriting(const std::string& host, int& error) {
  return Stream(OpenForWriting(host, error), "wb", error);
}

ReadResult ReadAll(int fd, size_t cap, std::string& bytes, int& error) {
  struct stat st;
  if (fstat(fd, &st) == 0 && st.st_size > 0)
    bytes.reserve(std::min(static_cast<size_t>(st.st_size), cap) + 1);
  char buffer[65536];
  ReadResult result = ReadResult::kRead;
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      result = ReadResult::kFailed;
      break;
    }
    if (n == 0) break;
    // Written as cap minus size so the test cannot overflow; a chunk that would pass the cap is
    // not appended.
    if (static_cast<size_t>(n) > cap - bytes.size()) {
      result = ReadResult::kTooLarge;
      break;
    }
    bytes.append(buffer, static_cast<size_t>(n));
  }
  // The descriptor is closed on every result.
  close(fd);
  return result;
}

}  // namespace regularfile
