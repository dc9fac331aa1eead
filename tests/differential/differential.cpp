// quorel_differential QUOREL [--seed N] [--count N] [--jobs N] [--show]
// Runs generated programs through the real binary twice, plainly and with --trace
// (which takes every statement through its general path), and compares what the
// two runs did: exit status, transcript, standard error and the files written.
// Program k of a run has the seed N + k. A difference prints the smallest program
// found that still shows it, and fails. --show prints the program of seed N and its two runs.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "harness.h"
#include "program_generator.h"

namespace {

namespace fs = std::filesystem;
using differential::Program;

struct Outcome {
  int exitCode = 0;
  bool timedOut = false;
  std::string transcript;
  std::string err;
  std::map<std::string, std::string> files;  // relative path -> bytes

  bool operator==(const Outcome&) const = default;
};

std::string gQuorel;

Outcome RunOnce(const Program& p, bool traced) {
  harness::TempDir temp;
  fs::path dir = temp.Path() / "run";
  fs::create_directory(dir);
  // Generated programs are ASCII: they always convert.
  harness::WriteFile(dir / "main.qrs", *harness::ToScriptBytes(differential::Joined(p.main)));
  harness::WriteFile(dir / "sub.qrs", *harness::ToScriptBytes(differential::Joined(p.linked)));
  fs::path transcript = temp.Path() / "transcript";
  std::vector<std::string> argv = {gQuorel, "--headless", "--transcript", transcript.string()};
  if (traced) {
    argv.push_back("--trace");
    argv.push_back((temp.Path() / "trace").string());
  }
  argv.push_back((dir / "main.qrs").string());
  harness::RunResult r = harness::Run(argv, dir);
  Outcome o;
  o.exitCode = r.exitCode;
  o.timedOut = r.timedOut;
  o.transcript = harness::ReplaceAll(harness::ReadFile(transcript), dir.string(), "{DIR}");
  o.err = harness::ReplaceAll(r.err, dir.string(), "{DIR}");
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file()) o.files[fs::relative(entry.path(), dir).string()] = harness::ReadFile(entry.path());
  return o;
}

struct Runs {
  Outcome plain, traced;
  bool Differ() const { return !(plain == traced); }
};

Runs RunBoth(const Program& p) { return {RunOnce(p, false), RunOnce(p, true)}; }
bool Differs(const Program& p) { return RunBoth(p).Differ(); }

// Drops lines one at a time, from either script, while the difference stays.
Program Minimise(Program p) {
  for (bool smaller = true; smaller;) {
    smaller = false;
    for (auto* lines : {&p.main, &p.linked}) {
      for (size_t i = 0; i < lines->size();) {
        Program shorter = p;
        auto& from = lines == &p.main ? shorter.main : shorter.linked;
        from.erase(from.begin() + static_cast<long>(i));
        if (Differs(shorter)) {
          p = std::move(shorter);
          smaller = true;
        } else {
          ++i;
        }
      }
    }
  }
  return p;
}

std::string Describe(const Outcome& o) {
  std::string text = "exit " + std::to_string(o.exitCode) + (o.timedOut ? " (timed out)" : "") + "\n";
  text += "transcript:\n" + o.transcript + "standard error:\n" + o.err + "files:";
  for (const auto& [path, bytes] : o.files) text += " " + path + " (" + std::to_string(bytes.size()) + " bytes)";
  return text + "\n";
}

void Print(const Program& p, const Runs& runs) {
  std::printf("---- main.qrs\n%s---- sub.qrs\n%s", differential::Joined(p.main).c_str(),
              differential::Joined(p.linked).c_str());
  std::printf("---- plain run\n%s---- traced run\n%s", Describe(runs.plain).c_str(), Describe(runs.traced).c_str());
}

// Shrinks the program when its difference comes back on a second run; one that
// does not (a run that hung or was killed once) is shown as it was seen.
void Report(const Program& p, const Runs& seen, uint64_t seed) {
  auto number = static_cast<unsigned long long>(seed);
  if (Differs(p)) {
    std::printf("the plain and the traced run differ (seed %llu); smallest program found:\n", number);
    Program smallest = Minimise(p);
    Print(smallest, RunBoth(smallest));
    return;
  }
  std::printf("the plain and the traced run differed once and then agreed (seed %llu); as seen:\n", number);
  Print(p, seen);
}

uint64_t NumberAfter(int& i, int argc, char** argv) {
  if (i + 1 >= argc) {
    std::fprintf(stderr, "%s needs a number\n", argv[i]);
    std::exit(2);
  }
  return std::strtoull(argv[++i], nullptr, 10);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: quorel_differential QUOREL [--seed N] [--count N] [--jobs N] [--show]\n");
    return 2;
  }
  // The runs start in their own folders: the program by its full path.
  gQuorel = fs::absolute(argv[1]).string();
  uint64_t seed = 1, count = 1000, jobs = 2;
  bool show = false;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--seed") seed = NumberAfter(i, argc, argv);
    else if (a == "--count") count = NumberAfter(i, argc, argv);
    else if (a == "--jobs") jobs = NumberAfter(i, argc, argv);
    else if (a == "--show") show = true;
    else {
      std::fprintf(stderr, "unknown option %s\n", a.c_str());
      return 2;
    }
  }
  if (RunOnce(differential::Generate(seed), false).exitCode == 127) {
    std::fprintf(stderr, "cannot run %s\n", gQuorel.c_str());
    return 2;
  }
  if (show) {
    Program p = differential::Generate(seed);
    Print(p, RunBoth(p));
    return 0;
  }
  auto start = std::chrono::steady_clock::now();
  std::atomic<uint64_t> next = 0;
  std::optional<uint64_t> failed;
  Runs seen;  // of the failed program
  std::mutex lock;
  auto work = [&] {
    for (uint64_t k; (k = next++) < count;) {
      {
        std::lock_guard<std::mutex> guard(lock);
        if (failed) return;
      }
      Runs runs = RunBoth(differential::Generate(seed + k));
      if (!runs.Differ()) continue;
      std::lock_guard<std::mutex> guard(lock);
      if (!failed || seed + k < *failed) failed = seed + k, seen = std::move(runs);
    }
  };
  std::vector<std::thread> workers;
  for (uint64_t j = 0; j < std::max<uint64_t>(jobs, 1); ++j) workers.emplace_back(work);
  for (std::thread& t : workers) t.join();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (failed) {
    Report(differential::Generate(*failed), seen, *failed);
    return 1;
  }
  std::printf("%llu programs from seed %llu: the plain and the traced run agree (%.1f s)\n",
              static_cast<unsigned long long>(count), static_cast<unsigned long long>(seed), seconds);
  return 0;
}
