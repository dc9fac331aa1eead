// Music and sound effects as they are heard: SDL's disk audio driver records what the
// program plays, and the raw samples are examined. The MIDI and wave files are made here.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 44100;  // what the program opens the audio device with: 16 bits, stereo

// --- Fixture files --------------------------------------------------------------

void PutBigEndian(std::string& out, uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void PutLittleEndian(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A Standard MIDI File: four organ notes of 0.1 s each (480 ticks a beat at 120 beats a
// minute), all sound off at the end. Organ notes stop dead when released.
std::string FourNoteTune() {
  std::string track;
  auto event = [&track](uint8_t delta, std::initializer_list<uint8_t> bytes) {
    track.push_back(static_cast<char>(delta));
    for (uint8_t b : bytes) track.push_back(static_cast<char>(b));
  };
  event(0, {0xC0, 19});  // program: church organ
  for (uint8_t note : {60, 64, 67, 72}) {
    event(0, {0x90, note, 100});
    event(96, {0x80, note, 0});
  }
  event(0, {0xB0, 120, 0});
  event(0, {0xFF, 0x2F, 0});
  std::string file = "MThd";
  PutBigEndian(file, 6, 4);
  PutBigEndian(file, 0, 2);
  PutBigEndian(file, 1, 2);
  PutBigEndian(file, 480, 2);
  file += "MTrk";
  PutBigEndian(file, static_cast<uint32_t>(track.size()), 4);
  return file + track;
}

constexpr double kTuneSeconds = 0.4;
constexpr double kTuneFrequencies[] = {261.63, 329.63, 392.0, 523.25};

// A mono 16-bit wave file holding a sine tone.
std::string SineWave(double frequency, double seconds, int amplitude) {
  const int frames = static_cast<int>(seconds * kRate);
  std::string data;
  for (int i = 0; i < frames; ++i) {
    double v = amplitude * std::sin(2 * std::numbers::pi * frequency * i / kRate);
    PutLittleEndian(data, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v))), 2);
  }
  std::string file = "RIFF";
  PutLittleEndian(file, static_cast<uint32_t>(36 + data.size()), 4);
  file += "WAVEfmt ";
  PutLittleEndian(file, 16, 4);
  PutLittleEndian(file, 1, 2);  // PCM
  PutLittleEndian(file, 1, 2);  // mono
  PutLittleEndian(file, kRate, 4);
  PutLittleEndian(file, kRate * 2, 4);
  PutLittleEndian(file, 2, 2);
  PutLittleEndian(file, 16, 2);
  file += "data";
  PutLittleEndian(file, static_cast<uint32_t>(data.size()), 4);
  return file + data;
}

bool HaveSoundFont() {
  const char* chosen = std::getenv("SDL_SOUNDFONTS");
  if (chosen && *chosen) return true;
  struct stat st{};
  return stat("/usr/share/sounds/sf2/default-GM.sf2", &st) == 0 ||
         stat("/usr/share/sounds/sf2/FluidR3_GM.sf2", &st) == 0;
}

// --- Recording ------------------------------------------------------------------

class EnvironmentVariable {
 public:
  EnvironmentVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~EnvironmentVariable() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

struct Recording {
  std::vector<std::string> transcript;  // without the title line
  std::vector<double> mono;             // the two channels averaged
};

class SoundRun : public testing::Test {
 protected:
  void SetUp() override {
    harness::WriteFile(dir_ / "tune.mid", FourNoteTune());
    harness::WriteFile(dir_ / "low.wav", SineWave(5000, 0.3, 8000));
    harness::WriteFile(dir_ / "high.wav", SineWave(7000, 0.3, 8000));
  }

  // Runs the script (UTF-8, LF line ends) with SDL's output going to a file.
  Recording Run(const std::string& script) {
    auto bytes = harness::ToScriptBytes(script);
    EXPECT_TRUE(bytes.has_value());
    harness::WriteFile(dir_ / "s.qrs", bytes.value_or(""));
    EnvironmentVariable driver("SDL_AUDIODRIVER", "disk");
    EnvironmentVariable output("SDL_DISKAUDIOFILE", (dir_ / "out.raw").string());
    harness::RunResult run = harness::Run(
        {QUOREL_BIN, "--headless", "--transcript", "t", (dir_ / "s.qrs").string()}, dir_);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(harness::HasSanitizerReport(run.err)) << run.err;
    Recording r;
    r.transcript = harness::SplitLines(harness::ReadFile(dir_ / "t"));
    if (!r.transcript.empty()) r.transcript.erase(r.transcript.begin());
    std::string raw = fs::exists(dir_ / "out.raw") ? harness::ReadFile(dir_ / "out.raw") : "";
    for (size_t i = 0; i + 4 <= raw.size(); i += 4) {
      auto sample = [&raw](size_t at) {
        return static_cast<int16_t>(static_cast<uint8_t>(raw[at]) | (static_cast<uint8_t>(raw[at + 1]) << 8));
      };
      r.mono.push_back((sample(i) + sample(i + 2)) / 2.0);
    }
    return r;
  }

  harness::TempDir temp_;
  fs::path dir_ = temp_.Path();
};

// --- Analysis -------------------------------------------------------------------

constexpr int kBlock = kRate / 50;  // 20 ms

double Peak(const std::vector<double>& s, size_t from, size_t to) {
  double peak = 0;
  for (size_t i = from; i < to && i < s.size(); ++i) peak = std::max(peak, std::abs(s[i]));
  return peak;
}

// The amplitude of one frequency in a block of samples.
double Amplitude(const std::vector<double>& s, size_t from, double frequency) {
  std::complex<double> sum;
  for (int n = 0; n < kBlock && from + n < s.size(); ++n)
    sum += s[from + n] * std::polar(1.0, -2 * std::numbers::pi * frequency * n / kRate);
  return 2 * std::abs(sum) / kBlock;
}

double TuneAmplitude(const std::vector<double>& s, size_t from) {
  double most = 0;
  for (double f : kTuneFrequencies) most = std::max(most, Amplitude(s, from, f));
  return most;
}

// Seconds into the recording where sound begins after at least half a second of quiet.
std::vector<double> Onsets(const std::vector<double>& s) {
  constexpr double kLoud = 1000;
  std::vector<double> onsets;
  size_t quietSince = 0;
  for (size_t at = 0; at + kBlock <= s.size(); at += kBlock) {
    if (Peak(s, at, at + kBlock) < kLoud) continue;
    if (onsets.empty() || at - quietSince >= kRate / 2) onsets.push_back(static_cast<double>(at) / kRate);
    quietSince = at + kBlock;
  }
  return onsets;
}

std::string Seconds(const std::vector<double>& values) {
  std::string text;
  for (double v : values) text += std::to_string(v) + " ";
  return text;
}

// --- Tests ----------------------------------------------------------------------

const std::string kStop = "music\tstop midifile ";
const std::string kClose = "music\tclose midifile";
const std::string kStatus = "music\tstatus midifile mode";
const std::string kPlay = "music\tplay midifile from 0";

// The timer's check once a second: repeating music that has ended is played again,
// music played once stays stopped. A short wave file stands in for the MIDI file so
// that no soundfont is needed.
TEST_F(SoundRun, TimerRestartsRepeatingMusicAndLeavesPlayOnceMusicStopped) {
  const std::string open = "music\topen \"low.wav\" type sequencer alias midifile";
  struct Case {
    const char* mode;
    std::vector<std::string> expected;
  } cases[] = {
      {"0", {kStop, kClose, open, kPlay, kStatus, kPlay, kStatus, kPlay, kStop, kClose}},
      {"1", {kStop, kClose, open, kPlay, kStatus, kStatus, kStop, kClose}},
  };
  for (const Case& c : cases) {
    Recording r = Run(std::string("/music \"low.wav\",") + c.mode + "\n/delay 2500\n/exit\n");
    EXPECT_EQ(r.transcript, c.expected) << "mode " << c.mode << "\n" << harness::Diff(c.expected, r.transcript);
  }
}

TEST_F(SoundRun, MusicIsHeardRepeatsAndFallsSilentWhenStopped) {
  if (!HaveSoundFont()) GTEST_SKIP() << "no General MIDI soundfont: install fluid-soundfont-gm";
  Recording r = Run("/music \"tune.mid\",0\n/delay 5000\n/music \"\",0\n/delay 1200\n/exit\n");
  ASSERT_GT(r.mono.size(), static_cast<size_t>(5 * kRate)) << "the recording is too short";
  EXPECT_GT(Peak(r.mono, 0, 2 * kRate), 3000) << "the music was not heard";
  EXPECT_LT(Peak(r.mono, r.mono.size() - kRate * 8 / 10, r.mono.size()), 16)
      << "sound goes on after the music was stopped";
  // FluidSynth reports the end up to 2 s after the last note, for the reverb; the
  // timer's next tick, within a second, starts the music again.
  std::vector<double> onsets = Onsets(r.mono);
  ASSERT_GE(onsets.size(), 2u) << "no repeat: onsets at " << Seconds(onsets);
  EXPECT_GT(onsets[1] - onsets[0], kTuneSeconds) << Seconds(onsets);
  EXPECT_LT(onsets[1] - onsets[0], kTuneSeconds + 2.0 + 1.0 + 0.5) << Seconds(onsets);
  EXPECT_EQ(std::count(r.transcript.begin(), r.transcript.end(), kPlay),
            static_cast<std::ptrdiff_t>(onsets.size()))
      << "each start of the music is one play command; onsets at " << Seconds(onsets);
}

// Two sound effects started one after the other both sound, over the music.
TEST_F(SoundRun, SoundEffectsPlayTogetherOverTheMusic) {
  if (!HaveSoundFont()) GTEST_SKIP() << "no General MIDI soundfont: install fluid-soundfont-gm";
  Recording r = Run("/music \"tune.mid\",1\n/delay 100\n/se \"low.wav\"\n/se \"high.wav\"\n"
                    "/delay 700\n/exit\n");
  // Opening the audio device takes time, so the timer may have ticked once.
  std::erase(r.transcript, kStatus);
  EXPECT_EQ(r.transcript, (std::vector<std::string>{
                              kStop, kClose, "music\topen \"tune.mid\" type sequencer alias midifile",
                              kPlay, "se\tlow.wav", "se\thigh.wav", kStop, kClose}));
  bool together = false;
  double musicAlone = 0;
  for (size_t at = 0; at + kBlock <= r.mono.size(); at += kBlock) {
    double low = Amplitude(r.mono, at, 5000), high = Amplitude(r.mono, at, 7000);
    double tune = TuneAmplitude(r.mono, at);
    if (low > 4000 && high > 4000 && tune > 300) together = true;
    if (low < 100 && high < 100) musicAlone = std::max(musicAlone, tune);
  }
  EXPECT_GT(musicAlone, 300) << "the music was not heard on its own";
  EXPECT_TRUE(together) << "no moment holds both effects and the music";
}

// Without a sound card the audio library's own complaints stay off standard error: one
// line says that sound is off, and the script runs on (ALSA_CARD names a card that is
// not there, so this holds on any machine).
TEST(SoundOff, OneLineOnStandardErrorWithoutACard) {
  harness::TempDir temp;
  harness::WriteFile(temp.Path() / "tune.mid", FourNoteTune());
  harness::WriteFile(temp.Path() / "s.qrs",
                     *harness::ToScriptBytes("/music \"tune.mid\",0\n/se \"tune.mid\"\n/msg \"on\"\n"));
  EnvironmentVariable driver("SDL_AUDIODRIVER", "alsa");
  EnvironmentVariable card("ALSA_CARD", "99");
  harness::RunResult run = harness::Run(
      {QUOREL_BIN, "--headless", "--transcript", "t", (temp.Path() / "s.qrs").string()}, temp.Path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::string> lines = harness::SplitLines(run.err);
  ASSERT_EQ(lines.size(), 1u) << run.err;
  EXPECT_EQ(lines[0].rfind("quorel: no audio device, sound is off", 0), 0u) << lines[0];
  EXPECT_EQ(harness::SplitLines(harness::ReadFile(temp.Path() / "t")).back(), "text\t0\t0\t0\ton");
}

}  // namespace
