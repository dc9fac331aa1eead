#include "replace_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "regular_file.h"

namespace replacefile {

namespace {

constexpr size_t kBufferBytes = 1 << 16;
constexpr size_t kMaxBaseBytes = 200;  // of the name in a new file's name
constexpr int kMaxLinks = 40;
constexpr char kNewMark[] = ".quorel-";
constexpr int kRandomChars = 6;
constexpr int kHandledSignals[] = {SIGTERM, SIGINT, SIGHUP};

// --- test seam ---

struct PlannedFailure {
  int countdown = 0;  // the call that fails; 0: none
  int error = 0;
};
PlannedFailure planned[static_cast<int>(Step::kCount)];

// True, with errno set, when the test planned this call to fail.
bool Injected(Step step) {
  PlannedFailure& p = planned[static_cast<int>(step)];
  if (p.countdown == 0 || --p.countdown > 0) return false;
  errno = p.error;
  return true;
}

// --- signals ---

std::atomic<Writer*> toCommit{nullptr};
std::atomic<Writer*> toAbandon{nullptr};
std::atomic<bool> handlersInstalled{false};
pthread_t mainThread;

// Holds the handled signals on this thread while a writer changes its state.
class SignalsHeld {
 public:
  SignalsHeld() : active_(handlersInstalled.load(std::memory_order_relaxed)) {
    if (!active_) return;
    sigset_t set;
    sigemptyset(&set);
    for (int s : kHandledSignals) sigaddset(&set, s);
    pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalsHeld() {
    if (active_) pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  bool active_;
  sigset_t old_;
};

void SayFromSignal(const char* text) {
  ssize_t ignored = write(STDERR_FILENO, text, std::strlen(text));
  (void)ignored;
}

void OnSignal(int sig) {
  // The main thread is the one that writes; any other passes the signal on to it,
  // where it waits while a writer is in the middle of a change.
  if (!pthread_equal(pthread_self(), mainThread)) {
    pthread_kill(mainThread, sig);
    return;
  }
  if (Writer* w = toAbandon.load()) w->AbandonFromSignal();
  if (Writer* w = toCommit.load()) w->CommitFromSignal();
  _exit(128 + sig);
}

// A program ended by exit() elsewhere, as Qt ends it when the display's connection
// breaks, keeps its data file as well.
void FinishAtExit() {
  if (Writer* w = toAbandon.exchange(nullptr)) w->AbandonFromSignal();
  if (Writer* w = toCommit.exchange(nullptr)) w->CommitFromSignal();
}

// --- files ---

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a name leads to through symbolic links (the name itself if it is none).
std::optional<std::string> FinalTarget(std::string path, int& error) {
  for (int hops = 0; hops < kMaxLinks; ++hops) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char link[PATH_MAX];
    ssize_t n = readlink(path.c_str(), link, sizeof link);
    if (n < 0 || n == sizeof link) return path;
    std::string to(link, static_cast<size_t>(n));
    if (to[0] == '/' || path.find('/') == std::string::npos) {
      path = to;
    } else {
      path = FolderOf(path) + "/" + to;
    }
  }
  error = ELOOP;
  return std::nullopt;
}

// The start of the names of new files for `target`: ".NAME.quorel-".
std::string NewFilePrefix(const std::string& target) {
  return "." + BaseOf(target).substr(0, kMaxBaseBytes) + kNewMark;
}

bool IsEnrolledNewFile(const std::string& path);

// New files of this name that no running writer holds (each holds its own locked) are
// what a killed run left behind.
void ClearLeftovers(const std::string& folder, const std::string& prefix) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name.size() != prefix.size() + kRandomChars || name.compare(0, prefix.size(), prefix) != 0) continue;
    std::string path = folder + "/" + name;
    if (IsEnrolledNewFile(path)) continue;
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0) unlink(path.c_str());
    close(fd);
  }
  closedir(dir);
}

std::string RandomChars() {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  static unsigned counter = 0;
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  uint64_t x = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(getpid()) << 32) ^
               (static_cast<uint64_t>(++counter) * 0x9E3779B97F4A7C15ull);
  std::string out(kRandomChars, 'a');
  for (char& c : out) {
    x ^= x >> 29;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 32;
    c = kChars[x % 36];
  }
  return out;
}

// Creates the new file beside the target; -1 with errno set when it cannot.
int CreateNewFile(const std::string& folder, const std::string& prefix, std::string& path) {
  for (int tries = 0; tries < 100; ++tries) {
    path = folder + "/" + prefix + RandomChars();
    if (Injected(Step::kCreate)) return -1;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Flushes a file's data to the disk. WebAssembly has no disk under its files: the
// host stores a committed file itself (Host::FileCommitted), and its fsync would
// flush a whole mounted file system, or fail on one mounted from node's own.
int SyncToDisk(int fd) {
#ifdef __EMSCRIPTEN__
  (void)fd;
  return 0;
#else
  return fsync(fd);
#endif
}

bool Denied(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// Flushes a folder's entries to the disk; a file system that cannot is no failure.
bool SyncFolder(const std::string& folder, int& error) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;
  bool failed = Injected(Step::kSyncFolder) || SyncToDisk(fd) != 0;
  int failure = errno;
  close(fd);
  if (failed && failure != EINVAL && failure != ENOTSUP) {
    error = failure;
    return false;
  }
  return true;
}

bool IsEnrolledNewFile(const std::string& path) {
  for (Writer* w : {toCommit.load(), toAbandon.load()})
    if (w && w->IsOpen() && path == w->NewFilePath()) return true;
  return false;
}

}  // namespace

Writer::~Writer() { Abandon(); }

bool Writer::Open(const std::string& name, int& error) {
  Abandon();
  SignalsHeld held;
  std::optional<std::string> target = FinalTarget(name, error);
  if (!target) return false;
  target_ = *target;
  direct_ = false;
  struct stat st;
  bool exists = stat(target_.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) {
    error = errno;
    return false;
  }
  if (exists && S_ISDIR(st.st_mode)) {
    error = EISDIR;
    return false;
  }
  if (exists && !S_ISREG(st.st_mode)) return OpenDirect(error);
  // A file its owner made read-only stays as it is, as it would if written in place.
  if (exists && access(target_.c_str(), W_OK) != 0) {
    error = errno;
    return false;
  }
  folder_ = FolderOf(target_);
  std::string prefix = NewFilePrefix(target_);
  ClearLeftovers(folder_, prefix);
  fd_ = CreateNewFile(folder_, prefix, temp_);
  if (fd_ < 0) {
    error = errno;
    // A file in a folder where no file can be made (a folder the player cannot
    // write, a kernel's file system) is written as it is, or refused as it is.
    if (exists && (Denied(error) || error == ENOENT)) return OpenDirect(error);
    return false;
  }
  flock(fd_, LOCK_EX | LOCK_NB);
  if (exists) fchmod(fd_, st.st_mode & 07777);
  StartBuffer();
  return true;
}

bool Writer::OpenDirect(int& error) {
  fd_ = regularfile::OpenForWriting(target_, error);
  if (fd_ < 0) return false;
  direct_ = true;
  temp_.clear();
  StartBuffer();
  return true;
}

void Writer::StartBuffer() {
  buffer_.resize(kBufferBytes);
  buffered_ = 0;
  bufferStart_ = 0;
}

bool Writer::Write(const char* bytes, size_t count, int& error) {
  if (fd_ < 0) {
    error = EBADF;
    return false;
  }
  size_t used = buffered_;
  if (count <= buffer_.size() - used) {
    std::memcpy(buffer_.data() + used, bytes, count);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    buffered_ = used + count;
    return true;
  }
  SignalsHeld held;
  if (!Flush(error)) return false;
  if (count <= buffer_.size()) {
    std::memcpy(buffer_.data(), bytes, count);
    buffered_ = count;
    return true;
  }
  if (!PutAt(bytes, count, bufferStart_, error)) return Fail(error, error);
  bufferStart_ = bufferStart_ + static_cast<off_t>(count);
  return true;
}

bool Writer::Flush(int& error) {
  size_t count = buffered_;
  if (count == 0) return true;
  if (!PutAt(buffer_.data(), count, bufferStart_, error)) return Fail(error, error);
  bufferStart_ = bufferStart_ + static_cast<off_t>(count);
  buffered_ = 0;
  return true;
}

bool Writer::PutAt(const char* bytes, size_t count, off_t at, int& error) {
  while (count > 0) {
    ssize_t n = Injected(Step::kWrite) ? -1 : direct_ ? write(fd_, bytes, count) : pwrite(fd_, bytes, count, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : ENOSPC;
      return false;
    }
    bytes += n;
    at += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

bool Writer::Commit(int& error) {
  if (fd_ < 0) {
    error = EBADF;
    return false;
  }
  SignalsHeld held;
  if (!Flush(error)) return false;
  if (direct_) {
    Close();
    return true;
  }
  if (Injected(Step::kSync) || SyncToDisk(fd_) != 0) return Fail(errno, error);
  if (Injected(Step::kRename) || rename(temp_.c_str(), target_.c_str()) != 0) return Fail(errno, error);
  temp_.clear();
  Close();
  return SyncFolder(folder_, error);
}

bool Writer::Fail(int failure, int& error) {
  Abandon();
  error = failure;
  return false;
}

void Writer::Abandon() {
  if (fd_ < 0) return;
  SignalsHeld held;
  if (!temp_.empty()) unlink(temp_.c_str());
  temp_.clear();
  Close();
}

void Writer::Close() {
  WithdrawFromSignals(this);
  close(fd_);
  fd_ = -1;
  buffer_ = {};
  buffered_ = 0;
}

void Writer::CommitFromSignal() {
  if (fd_ < 0) return;
  int error = 0;
  bool ok = PutAt(buffer_.data(), buffered_, bufferStart_, error);
  if (direct_) {
    if (!ok) SayFromSignal("quorel: the last data could not be written to the data file\n");
    return;
  }
  ok = ok && fsync(fd_) == 0 && rename(temp_.c_str(), target_.c_str()) == 0;
  if (!ok) {
    unlink(temp_.c_str());
    SayFromSignal("quorel: the data file could not be saved; the old file is kept\n");
    return;
  }
  int folder = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
}

void Writer::AbandonFromSignal() {
  if (fd_ >= 0 && !temp_.empty()) unlink(temp_.c_str());
}

void EnrollForSignals(Writer* writer, bool commitOnSignal) {
  (commitOnSignal ? toCommit : toAbandon).store(writer);
}

void WithdrawFromSignals(Writer* writer) {
  Writer* w = writer;
  toCommit.compare_exchange_strong(w, nullptr);
  w = writer;
  toAbandon.compare_exchange_strong(w, nullptr);
}

void InstallSignalHandlers() {
  mainThread = pthread_self();
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int s : kHandledSignals) sigaddset(&action.sa_mask, s);
  for (int s : kHandledSignals) sigaction(s, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
  std::atexit(FinishAtExit);
  handlersInstalled.store(true);
}

void FailAt(Step step, int nth, int error) { planned[static_cast<int>(step)] = {nth, error}; }

void ClearFailures() {
  for (PlannedFailure& p : planned) p = {};
}

}  // namespace replacefile
