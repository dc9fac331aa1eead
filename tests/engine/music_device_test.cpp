// The music device's command texts, the repeat timer and the sound effects, heard
// through an output that records what it is asked to do.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sound/audio_output.h"
#include "sound/music.h"
#include "sound/sound.h"

namespace quorel {
namespace {

namespace fs = std::filesystem;

// Stands in for the audio backend. Each call is appended to calls as a word, plus the bytes it was
// given, so a test compares the exact sequence. playing is set by PlayMusic, cleared by StopMusic
// and UnloadMusic, and tests also clear it directly to act out a piece reaching its end.
class RecordingOutput : public AudioOutput {
 public:
  bool LoadMusic(std::string bytes, const std::string&) override {
    calls.push_back("load " + bytes);
    // Only the bytes "damaged" are refused. The fixture writes them to damaged.mid, so opening
    // that file records the load and then answers kMciCannotPlay.
    return bytes != "damaged";
  }
  bool PlayMusic() override {
    calls.push_back("play");
    playing = true;
    return true;
  }
  void StopMusic() override {
    calls.push_back("stop");
    playing = false;
  }
  bool MusicPlaying() override { return playing; }
  void UnloadMusic() override {
    calls.push_back("unload");
    playing = false;
  }
  void PlayWave(std::string bytes) override { calls.push_back("wave " + bytes); }

  std::vector<std::string> calls;
  bool playing = false;
};

class MusicDeviceTest : public testing::Test {
 protected:
  void SetUp() override {
    // The folder name holds the process id, so two test processes running at once do not write
    // into the same folder.
    folder_ = fs::temp_directory_path() / ("quorel_music_" + std::to_string(getpid()));
    fs::create_directories(folder_);
    Write("tune.mid", "tune");
    Write("other.mid", "other");
    Write("damaged.mid", "damaged");
    // The Sound takes ownership of the output; output keeps a plain pointer to it so tests can
    // read calls and set playing afterwards.
    auto owned = std::make_unique<RecordingOutput>();
    output = owned.get();
    in.sound = std::make_shared<Sound>(std::move(owned));
  }
  void TearDown() override { fs::remove_all(folder_); }

  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }
  Text PathOf(const std::string& name) { return (folder_ / name).u16string(); }
  // The answer text is thrown away; only the returned code is compared, 0 meaning success and
  // otherwise one of the kMci constants.
  int Send(const Text& command) {
    std::string answer;
    return SoundOf(in).Music().Send(command, answer);
  }
  // The return code is ignored here; the answer string carries the mode word, such as "playing" or
  // "stopped".
  std::string Status() {
    std::string answer;
    SoundOf(in).Music().Send(u"status midifile mode", answer);
    return answer;
  }

  Interp in;
  RecordingOutput* output = nullptr;
  fs::path folder_;
};

TEST_F(MusicDeviceTest, CommandAnswers) {
  Text open = u"open \"" + PathOf("tune.mid") + u"\" type sequencer alias midifile";
  struct Case {
    Text command;
    int answer;
  } cases[] = {
      {u"play midifile from 0", kMciNoDevice},
      {u"status midifile mode", kMciNoDevice},
      {u"open \"" + PathOf("missing.mid") + u"\" type sequencer alias midifile", kMciFileNotFound},
      {u"open \"" + PathOf("damaged.mid") + u"\" type sequencer alias midifile", kMciCannotPlay},
      {open, 0},
      {open, kMciNameInUse},
      {u"play other from 0", kMciNoDevice},
      {u"PLAY MidiFile FROM 0", 0},
      {u"play midifile from 5", kMciUnknownCommand},
      {u"pause midifile", kMciUnknownCommand},
      {u"stop", kMciUnknownCommand},
      {u"stop midifile", 0},
      {u"close midifile", 0},
      {u"stop midifile", kMciNoDevice},
  };
  // The cases run in order against one device, so the same command answers differently before the
  // open, while the alias is open, and after "close midifile". "PLAY MidiFile FROM 0" succeeding
  // shows that words and alias match in any letter case; "from 5", "pause" and a bare "stop" are
  // all unknown commands.
  for (const Case& c : cases) EXPECT_EQ(Send(c.command), c.answer) << std::string(c.command.begin(), c.command.end());
  // Only the damaged and the first tune open reach LoadMusic. The missing file and the second open
  // of the same alias are refused before loading, and the refused commands make no output calls.
  EXPECT_EQ(output->calls, (std::vector<std::string>{"load damaged", "load tune", "play", "stop", "unload"}));
}

TEST_F(MusicDeviceTest, StatusFollowsTheOutput) {
  PlayMusicFile(in, PathOf("tune.mid"));
  EXPECT_EQ(Status(), "playing");
  output->playing = false;  // the piece came to its end
  EXPECT_EQ(Status(), "stopped");
  // Another piece stops and lets go of the first before it loads.
  PlayMusicFile(in, PathOf("other.mid"));
  EXPECT_EQ(output->calls, (std::vector<std::string>{"load tune", "play", "stop", "unload", "load other", "play"}));
  StopMusic(in);
  // After StopMusic the alias is gone, so status answers as if no device had ever been opened.
  EXPECT_EQ(Send(u"status midifile mode"), kMciNoDevice);
}

TEST_F(MusicDeviceTest, TheRepeatTimerStartsStoppedMusicAgainOnlyInRepeatMode) {
  // Mode 0 is repeat mode: a tick after the piece has ended calls play again, while mode 1 leaves
  // it stopped. A tick while still playing does nothing in either mode.
  for (int16_t mode : {0, 1}) {
    SoundOf(in).musicMode = mode;
    PlayMusicFile(in, PathOf("tune.mid"));
    output->calls.clear();
    MusicTimerTick(in);  // still playing
    EXPECT_TRUE(output->calls.empty());
    output->playing = false;
    MusicTimerTick(in);
    EXPECT_EQ(output->calls, mode == 0 ? std::vector<std::string>{"play"} : std::vector<std::string>{}) << mode;
  }
}

TEST_F(MusicDeviceTest, EffectsPassTheFileBytes) {
  Write("hit.wav", "RIFF");
  SoundOf(in).Effects().Play(PathOf("hit.wav"));
  SoundOf(in).Effects().Play(PathOf("missing.wav"));
  // The missing file makes no PlayWave call at all; the existing file's bytes are passed on as
  // they were read.
  EXPECT_EQ(output->calls, (std::vector<std::string>{"wave RIFF"}));
}

// Without an output the commands answer as with no device.
TEST_F(MusicDeviceTest, WithoutAnOutputMusicCannotBeOpened) {
  in.sound = nullptr;
  // With no Sound, open answers kMciCannotPlay, while status still answers kMciNoDevice.
  EXPECT_EQ(Send(u"open \"" + PathOf("tune.mid") + u"\" type sequencer alias midifile"), kMciCannotPlay);
  EXPECT_EQ(Send(u"status midifile mode"), kMciNoDevice);
}

}  // namespace
}  // namespace quorel
