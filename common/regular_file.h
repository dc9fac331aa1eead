// Opening the files a script or a command line names: only regular files are read,
// never in a way that can block, and every read stops at its cap.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

namespace regularfile {

// Opens an existing regular file for reading; -1 with `error` set otherwise:
// the system's error, EISDIR for a folder, EINVAL for a device, FIFO or socket.
int OpenForReading(const std::string& host, int& error);
// The same as a stdio stream ("rb"); nullptr with `error` set.
std::FILE* OpenStreamForReading(const std::string& host, int& error);

// Creates or empties a regular file for writing (a character device such as a
// null device is written as it is); -1 with `error` set otherwise, EINVAL for a
// FIFO or socket. Never waits for a reader.
int OpenForWriting(const std::string& host, int& error);
std::FILE* OpenStreamForWriting(const std::string& host, int& error);

enum class ReadResult { kRead, kTooLarge, kFailed };
// Reads the whole open file into `bytes`, at most `cap` bytes: kTooLarge when it
// holds more (also when it grows while it is read). Closes the descriptor.
ReadResult ReadAll(int fd, size_t cap, std::string& bytes, int& error);

}  // namespace regularfile
