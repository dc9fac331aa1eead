// Writes the example game's sounds into a folder: bgm.mid (a short repeating tune),
// catch.wav and miss.wav (short effects), and a first score.txt when there is none.
// Usage: make_assets FOLDER
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void PutBig(Bytes& out, uint32_t value, int size) {
  for (int i = size - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutLittle(Bytes& out, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutVariableLength(Bytes& out, uint32_t value) {
  Bytes groups{static_cast<uint8_t>(value & 0x7F)};
  while (value >>= 7) groups.insert(groups.begin(), static_cast<uint8_t>(0x80 | (value & 0x7F)));
  out.insert(out.end(), groups.begin(), groups.end());
}

struct Note {
  int key;    // MIDI key number, 0 for a rest
  int beats;  // length in eighth notes
};

// One channel's notes as track events: note on, then note off after its length.
void PutVoice(Bytes& track, int channel, const std::vector<Note>& notes, int velocity) {
  constexpr int kEighth = 240;
  int pending = 0;
  for (const Note& n : notes) {
    if (n.key == 0) {
      pending += n.beats * kEighth;
      continue;
    }
    PutVariableLength(track, pending);
    track.insert(track.end(), {static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(n.key),
                               static_cast<uint8_t>(velocity)});
    PutVariableLength(track, n.beats * kEighth);
    track.insert(track.end(), {static_cast<uint8_t>(0x80 | channel), static_cast<uint8_t>(n.key), 0});
    pending = 0;
  }
}

Bytes Tune() {
  const std::vector<Note> melody = {
      {72, 1}, {76, 1}, {79, 2}, {76, 1}, {79, 1}, {84, 2}, {83, 1}, {79, 1}, {76, 2},
      {74, 1}, {77, 1}, {81, 2}, {79, 2}, {76, 2}, {72, 4}};
  const std::vector<Note> bass = {{48, 4}, {43, 4}, {45, 4}, {41, 4}, {43, 4}, {48, 4}};
  Bytes lead;
  PutVariableLength(lead, 0);
  lead.insert(lead.end(), {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});  // 500000 us a quarter
  lead.insert(lead.end(), {0x00, 0xC0, 11, 0x00, 0xC1, 32});     // vibraphone, bass
  PutVoice(lead, 0, melody, 96);
  lead.insert(lead.end(), {0x00, 0xFF, 0x2F, 0x00});
  Bytes low;
  PutVoice(low, 1, bass, 80);
  low.insert(low.end(), {0x00, 0xFF, 0x2F, 0x00});

  Bytes file = {'M', 'T', 'h', 'd'};
  PutBig(file, 6, 4);
  PutBig(file, 1, 2);  // format 1: two tracks played together
  PutBig(file, 2, 2);
  PutBig(file, 480, 2);
  for (const Bytes* track : {&lead, &low}) {
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    PutBig(file, static_cast<uint32_t>(track->size()), 4);
    file.insert(file.end(), track->begin(), track->end());
  }
  return file;
}

// A square-ish tone sliding from `from` to `to` Hz, fading out, as a 16-bit mono wave file.
Bytes Effect(double from, double to, double seconds) {
  constexpr int kRate = 22050;
  const int count = static_cast<int>(kRate * seconds);
  Bytes samples;
  double phase = 0;
  for (int i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / count;
    phase += (from + (to - from) * t) / kRate;
    const double wave = std::sin(2 * M_PI * phase) > 0 ? 1.0 : -1.0;
    PutLittle(samples, static_cast<uint16_t>(static_cast<int16_t>(wave * 9000 * (1 - t))), 2);
  }
  Bytes file = {'R', 'I', 'F', 'F'};
  PutLittle(file, 36 + static_cast<uint32_t>(samples.size()), 4);
  file.insert(file.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutLittle(file, 16, 4);
  PutLittle(file, 1, 2);  // PCM
  PutLittle(file, 1, 2);  // mono
  PutLittle(file, kRate, 4);
  PutLittle(file, kRate * 2, 4);
  PutLittle(file, 2, 2);
  PutLittle(file, 16, 2);
  file.insert(file.end(), {'d', 'a', 't', 'a'});
  PutLittle(file, static_cast<uint32_t>(samples.size()), 4);
  file.insert(file.end(), samples.begin(), samples.end());
  return file;
}

bool Save(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_assets FOLDER\n";
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "/";
  if (!Save(folder + "bgm.mid", Tune()) || !Save(folder + "catch.wav", Effect(880, 1760, 0.15)) ||
      !Save(folder + "miss.wav", Effect(440, 110, 0.3))) {
    std::cerr << "make_assets: cannot write into " << argv[1] << "\n";
    return 1;
  }
  // Best score, its player, games played, last score: one value a line.
  const std::string score = folder + "score.txt";
  const std::string first = " 0\r\n-----\r\n 0\r\n 0\r\n";
  if (!std::filesystem::exists(score) && !Save(score, Bytes(first.begin(), first.end()))) {
    std::cerr << "make_assets: cannot write " << score << "\n";
    return 1;
  }
  return 0;
}
