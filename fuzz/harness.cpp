#include "harness.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <sanitizer/allocator_interface.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "core/commands.h"
#include "core/startup.h"
#include "core/trace.h"
#include "cp932.h"
#include "graphics/pages.h"
#include "jpeg_decoder.h"
#include "qt_glyph_source.h"
#include "scriptformat.h"
#include "sdl_audio_output.h"
#include "sound/sound.h"

namespace quorel::fuzz {

namespace {

std::string gScratch;
std::string gHome;  // the working folder libFuzzer was started in
std::string gPicture;
Interp* gRunning = nullptr;
// What the running script has allocated, counted on the thread that runs scripts
// alone: the sound threads allocate for the music device, not for the script, and a
// count shared with them would take a locked add, a twentieth of a run, on every
// allocation.
size_t gAllocated = 0;
thread_local bool tRunsScripts = false;
volatile sig_atomic_t gCut = false;   // the run was ended by the time or memory budget

// Counts what the running script allocates; past the budget its next statement ends it.
void CountAllocation(const volatile void*, size_t size) {
  if (!tRunsScripts || !gRunning) return;
  gAllocated += size;
  if (gAllocated > kAllocationBudget) gRunning->statementBudget = 1, gCut = true;
}

void CountFree(const volatile void*) {}

// Past the time budget the running script's next statement ends it. The timer
// repeats, so that a statement counted down at the same moment cannot undo it.
timer_t gTimer;
void TimeIsUp(int) {
  if (gRunning) gRunning->statementBudget = 1, gCut = true;
}

void ArmTimer(int ms) {
  itimerspec spec{};
  spec.it_value.tv_sec = ms / 1000;
  spec.it_value.tv_nsec = (ms % 1000) * 1000000L;
  if (ms > 0) spec.it_interval.tv_nsec = 100 * 1000000L;
  timer_settime(gTimer, 0, &spec, nullptr);
}

void MakeTimer() {
  int signal = SIGRTMIN + 3;
  struct sigaction action{};
  action.sa_handler = TimeIsUp;
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
  sigevent event{};
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = signal;
  if (timer_create(CLOCK_MONOTONIC, &event, &gTimer) != 0) std::abort();
}

// libFuzzer writes the input that failed under its artifact prefix, also while a
// script runs in the scratch folder: the prefix is made absolute, and the
// confinement lets files whose path begins with it be written.
std::string gArtifactPrefix;

void FixArtifactPrefix(int* argc, char*** argv) {
  static std::vector<std::string> added;
  std::string prefix;
  for (int i = 1; i < *argc; ++i) {
    std::string a = (*argv)[i];
    if (a.rfind("-artifact_prefix=", 0) == 0) prefix = a.substr(17);
    if (a.rfind("-exact_artifact_path=", 0) == 0) prefix = a.substr(21);
  }
  if (prefix.empty() || prefix[0] != '/') {
    prefix = gHome + "/" + prefix;
    added.push_back("-artifact_prefix=" + prefix);
    static std::vector<char*> args(*argv, *argv + *argc);
    args.push_back(added.back().data());
    args.push_back(nullptr);
    *argv = args.data();
    *argc = static_cast<int>(args.size()) - 1;
  }
  gArtifactPrefix = prefix;
}

const char kData[] = "12,abc\r\n\"q,\r\nr\"\r\n-1.5E3\r\n\r\n";
const char kLinked[] = "$sub=$sub+1\r\n/retlnk\r\n";

std::string SmallBitmap() {
  QImage image(5, 4, QImage::Format_RGB32);
  image.fill(qRgb(200, 40, 90));
  image.setPixel(1, 1, qRgb(255, 255, 255));
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  return buffer.data().toStdString();
}

void RemoveScratch() {
  std::error_code ignored;
  std::filesystem::remove_all(gScratch, ignored);
}

// The pages as a fresh start leaves them, page 0 a small screen: a page a run
// has resized is made small again, and every page is filled.
void ResetPages(Pages& pages) {
  static const PageState kFresh;  // copied into each page's state, whose face keeps its room
  for (int p = 0; p < Pages::kCount; ++p) {
    pages.State(p) = kFresh;
    Image& image = pages.ImageOf(p);
    if (p != 0 && (image.Width() != 1 || image.Height() != 1)) image = Image(1, 1);
    if (p != 0) pages.Clear(p);
  }
  if (pages.Buffer().Width() != 1 || pages.Buffer().Height() != 1) pages.Buffer() = Image(1, 1);
  pages.Buffer().Fill(MakePixel(255, 255, 255));
  PageState& zero = pages.State(0);
  zero.points = 12;
  zero.fore = 0xFFFFFF;
  zero.back = 0x000000;
  if (pages.ImageOf(0).Width() != 400 || pages.ImageOf(0).Height() != 300) pages.Resize(0, 400, 300);
  // Page 0 is cleared by the start of every run.
}

// Every file of the scratch folder, its name and bytes, in name order. A folder a run
// made is listed as its name and "/", then its own files the same way.
void ListFiles(const std::string& folder, std::string& out) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* e = readdir(dir)) {
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::string path = folder + "/" + name;
    out += name;
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      out += "/\n";
      ListFiles(path, out);
      continue;
    }
    static std::string bytes;  // keeps its room from file to file
    static char buffer[65536];
    bytes.clear();
    if (int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
      for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<size_t>(n));
      close(fd);
    }
    out += ' ';
    out += std::to_string(bytes.size());
    out += '\n';
    out += bytes;
    out += '\n';
  }
}

FuzzHost gHost;
Pages* gPages = nullptr;  // made with Qt, after the application
bool gScratchWritten = true;
// The variable table every run takes over: a run empties it at its start, and it
// is emptied again, its reserved variables set back as a new table has them, before
// the run returns. What a run allocates is then freed within the same run, so that
// libFuzzer sees as many frees as allocations and does not run the input again to
// look for a leak; the same holds for the host's error lines and the pages.
VariableTable gVariables;
// The path resolver every run takes over in the same way: the start script is always
// the same file, so its save folders are found once; what was found of the files is
// forgotten before each run.
paths::Resolver gPaths;

void SetBack(VariableTable& vars) {
  vars.ResetToReserved();
  for (int32_t k = 1; k <= kReservedCount; ++k)
    vars.Set(k, (k == kSlotForm || k == kSlotTemp) ? ScriptValue::String(u"") : ScriptValue{});
  vars.Watch(nullptr);
}

void ChangeFolder(const std::string& folder) {
  if (chdir(folder.c_str()) != 0) std::abort();
}

}  // namespace

void FuzzHost::WriteErrorLine(const Text& line) {
  errors_ += cp932::toUtf8(line);
  errors_ += '\n';
}

int FuzzHost::MessageBox(int style, const Text&, const Text&, bool) {
  if ((style & kBoxYesNo) == 0) return kAnswerOk;
  return ++asked_ % 2 ? kAnswerYes : kAnswerNo;
}

std::optional<Text> FuzzHost::InputBox(const Text&, const Text& initial) {
  switch (++asked_ % 3) {
    case 0: return std::nullopt;
    case 1: return initial;
    default: return u"12";
  }
}

Text FuzzHost::FileDialog(bool, const Text&, const Text&) {
  return ++asked_ % 2 ? Text() : u"data.txt";
}

uint16_t FuzzHost::KeyState(int key) {
  return (now_ / 16 + static_cast<uint32_t>(key)) % 7 == 0 ? 0x8000 : 0;
}

void SetUp(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  static QGuiApplication app(*argc, *argv);
  char home[4096];
  if (!getcwd(home, sizeof home)) std::abort();
  gHome = home;
  // In memory where the system has such a folder: every run writes its script there.
  std::filesystem::path base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : std::filesystem::temp_directory_path();
  std::string pattern = (base / "quorel-fuzz-XXXXXX").string();
  if (!mkdtemp(pattern.data())) std::abort();
  gScratch = std::filesystem::canonical(pattern).string();
  std::atexit(RemoveScratch);
  FixArtifactPrefix(argc, argv);
  MakeTimer();
  gPicture = SmallBitmap();
  static QtGlyphSource glyphs;
  static Pages pages(glyphs);
  pages.SetJpegDecoder(DecodeJpegWithLibjpeg);
  gPages = &pages;
  ResetPages(pages);
  RestoreScratch();
  tRunsScripts = true;
  __sanitizer_install_malloc_and_free_hooks(CountAllocation, CountFree);
}

const std::string& Scratch() { return gScratch; }
const std::string& ArtifactPrefix() { return gArtifactPrefix; }

bool ScratchWritten() { return gScratchWritten; }
void NoteScratchWritten() { gScratchWritten = true; }

namespace {

// The files of the scratch folder written so far, kept open until the folder is
// cleared: the next input is written over the last in place, without opening the
// file again.
std::vector<std::pair<std::string, int>> gWrittenFiles;

int WrittenFile(const std::string& name) {
  for (const auto& [written, fd] : gWrittenFiles)
    if (written == name) return fd;
  int fd = open((gScratch + "/" + name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) std::abort();
  gWrittenFiles.emplace_back(name, fd);
  return fd;
}

void ClearScratch() {
  for (const auto& [name, fd] : gWrittenFiles) close(fd);
  gWrittenFiles.clear();
  DIR* dir = opendir(gScratch.c_str());
  if (!dir) std::abort();
  while (dirent* e = readdir(dir)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    // A file goes at once; a folder a run made, with all it holds.
    if (unlinkat(dirfd(dir), e->d_name, 0) == 0) continue;
    std::error_code ignored;
    std::filesystem::remove_all(gScratch + "/" + e->d_name, ignored);
  }
  closedir(dir);
}

}  // namespace

void WriteScratchFile(const std::string& name, std::string_view bytes) {
  // Unbuffered: one write of the whole input, without a stream's buffer to allocate,
  // then the file cut to its length.
  int fd = WrittenFile(name);
  for (size_t done = 0; done < bytes.size();) {
    ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n <= 0) std::abort();
    done += static_cast<size_t>(n);
  }
  if (ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) std::abort();
}

void RestoreScratch() {
  if (!gScratchWritten) return;
  ClearScratch();
  WriteScratchFile("data.txt", kData);
  WriteScratchFile("pic.bmp", gPicture);
  WriteScratchFile("sub.qrs", kLinked);
  WriteScratchFile("sub.qrx", scriptformat::encipher(kLinked, 200));
  gScratchWritten = false;
}

namespace {

// The script's full path, made once for the name that every run of a target passes.
const Text& ScratchPath(const std::string& name) {
  static std::string named;
  static Text path;
  if (name != named) {
    named = name;
    path = cp932::fromUtf8(gScratch + "/" + name);
  }
  return path;
}

// The transcript of a run, kept in memory: a stream without a buffer of its own (the
// transcript flushes every line) whose writes go straight to one text that keeps its
// room from run to run.
std::string gTranscript;

ssize_t WriteTranscript(void*, const char* bytes, size_t size) {
  gTranscript.append(bytes, size);
  return static_cast<ssize_t>(size);
}

std::FILE* OpenTranscript() {
  gTranscript.clear();
  std::FILE* stream = fopencookie(nullptr, "w", cookie_io_functions_t{nullptr, WriteTranscript, nullptr, nullptr});
  if (!stream) std::abort();
  std::setvbuf(stream, nullptr, _IONBF, 0);
  return stream;
}

}  // namespace

int RunScriptFile(const std::string& name, bool traced, RunRecord* record, int timeBudgetMs) {
  static const Text appFolder = cp932::fromUtf8(gScratch + "/");
  static const std::mt19937_64 seeded(1);
  // The transcript is kept in memory, and only when it is asked for.
  // The trace's lines are made as with --trace and then dropped: no file is open.
  static Trace trace;
  int status;
  {
    Transcript transcript;  // when not opened: every event is formatted, nothing written
    if (record) transcript.Attach(OpenTranscript());
    Interp in(std::move(gVariables));
    in.paths = std::move(gPaths);
    in.paths.ForgetFound();
    in.host = &gHost;
    in.pages = gPages;
    in.transcript = &transcript;
    in.headless = true;
    in.commands = CommandTable();
    in.sound = std::make_shared<Sound>(std::make_unique<SdlAudioOutput>());
    in.appFolder = appFolder;
    in.random = seeded;
    in.statementBudget = kStatementBudget;
    if (traced) {
      in.trace = &trace;
      in.vars.Watch(&trace);
    }
    ConfinedWrites confined;
    ChangeFolder(gScratch);
    gAllocated = 0;
    gCut = false;
    gRunning = &in;
    ArmTimer(timeBudgetMs);
    status = RunMain(in, ScratchPath(name));
    ArmTimer(0);
    gRunning = nullptr;
    ChangeFolder(gHome);
    gVariables = std::move(in.vars);
    gPaths = std::move(in.paths);
    SetBack(gVariables);
  }
  if (record) {
    record->status = status;
    record->cut = gCut;
    record->transcript = gTranscript;
    record->errors = gHost.ErrorLines();
    record->files.clear();
    if (gScratchWritten) ListFiles(gScratch, record->files);
  }
  gHost.Reset();
  ResetPages(*gPages);
  return status;
}

}  // namespace quorel::fuzz
