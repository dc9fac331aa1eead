#include "harness.h"

#include <dirent.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <sanitizer/allocator_interface.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "core/commands.h"
#include "core/startup.h"
#include "cp932.h"
#include "graphics/pages.h"
#include "jpeg_decoder.h"
#include "qt_glyph_source.h"
#include "scriptformat.h"
#include "sdl_audio_output.h"
#include "sound/music.h"
#include "sound/sound.h"

namespace quorel::fuzz {

namespace {

std::string gScratch;
std::string gHome;  // the working folder libFuzzer was started in
std::string gPicture;
Interp* gRunning = nullptr;
std::atomic<size_t> gAllocated = 0;  // sound threads allocate too

// Counts what the running script allocates; past the budget its next statement ends it.
void CountAllocation(const volatile void*, size_t size) {
  if (!gRunning) return;
  gAllocated += size;
  if (gAllocated > kAllocationBudget) gRunning->statementBudget = 1;
}

void CountFree(const volatile void*) {}

// Past the time budget the running script's next statement ends it. The timer
// repeats, so that a statement counted down at the same moment cannot undo it.
timer_t gTimer;
void TimeIsUp(int) {
  if (gRunning) gRunning->statementBudget = 1;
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

void PreparePageZero(Pages& pages) {
  PageState& zero = pages.State(0);
  zero.points = 12;
  zero.fore = 0xFFFFFF;
  zero.back = 0x000000;
  pages.Resize(0, 400, 300);
  pages.Clear(0);
}

void ChangeFolder(const std::string& folder) {
  if (chdir(folder.c_str()) != 0) std::abort();
}

}  // namespace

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
  std::string pattern = (std::filesystem::temp_directory_path() / "quorel-fuzz-XXXXXX").string();
  if (!mkdtemp(pattern.data())) std::abort();
  gScratch = std::filesystem::canonical(pattern).string();
  std::atexit(RemoveScratch);
  FixArtifactPrefix(argc, argv);
  MakeTimer();
  gPicture = SmallBitmap();
  __sanitizer_install_malloc_and_free_hooks(CountAllocation, CountFree);
}

const std::string& Scratch() { return gScratch; }
const std::string& ArtifactPrefix() { return gArtifactPrefix; }

void ClearScratch() {
  DIR* dir = opendir(gScratch.c_str());
  if (!dir) std::abort();
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::error_code ignored;
    std::filesystem::remove_all(gScratch + "/" + name, ignored);
  }
  closedir(dir);
}

void WriteScratchFile(const std::string& name, std::string_view bytes) {
  std::FILE* f = std::fopen((gScratch + "/" + name).c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

void WriteCompanionFiles() {
  WriteScratchFile("data.txt", kData);
  WriteScratchFile("pic.bmp", gPicture);
  WriteScratchFile("sub.qrs", kLinked);
  WriteScratchFile("sub.qrx", scriptformat::encipher(kLinked, 200));
}

int RunScriptFile(const std::string& name) {
  FuzzHost host;
  QtGlyphSource glyphs;
  Pages pages(glyphs);
  pages.SetJpegDecoder(DecodeJpegWithLibjpeg);
  PreparePageZero(pages);
  Transcript transcript;  // never opened: every event is formatted, nothing written
  Interp in;
  in.host = &host;
  in.pages = &pages;
  in.transcript = &transcript;
  in.headless = true;
  in.commands = CommandTable();
  in.sound = std::make_shared<Sound>(std::make_unique<SdlAudioOutput>());
  in.appFolder = cp932::fromUtf8(gScratch + "/");
  in.random.seed(1);
  in.statementBudget = kStatementBudget;
  int status;
  {
    ConfinedWrites confined;
    ChangeFolder(gScratch);
    gAllocated = 0;
    gRunning = &in;
    ArmTimer(kTimeBudgetMs);
    status = RunMain(in, cp932::fromUtf8(gScratch + "/" + name));
    ArmTimer(0);
    gRunning = nullptr;
    StopMusic(in);
    ChangeFolder(gHome);
  }
  return status;
}

}  // namespace quorel::fuzz
