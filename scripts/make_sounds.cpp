// Writes the program's sounds into a folder: short tones and chirps of our own making,
// 16-bit mono PCM wave files at 22050 Hz. The build runs it; the same input always gives
// the same bytes. Usage: make_sounds <folder>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// One piece of a sound: a tone sliding from one pitch to another, or silence (0 Hz).
struct Segment {
    double seconds;
    double fromHz, toHz;
    double level;  // 0..1 of full scale
    bool decay;    // fades out over the piece instead of holding
};

struct Sound {
    const char* name;
    std::vector<Segment> segments;
};

// Each sound says what it stands for: rising when the program starts, falling when it
// ends, a bright three-note rise for a finished test, a double beep asking for the
// operator, a drooping "boing" for a refusal.
const Sound kSounds[] = {
    {"TurnON.wav", {{0.30, 440, 880, 0.45, false}, {0.12, 880, 880, 0.45, true}}},
    {"TestFinished.wav",
     {{0.14, 523.25, 523.25, 0.45, false},
      {0.14, 659.25, 659.25, 0.45, false},
      {0.30, 783.99, 783.99, 0.45, true}}},
    {"Attention.wav",
     {{0.12, 1000, 1000, 0.4, false},
      {0.08, 0, 0, 0, false},
      {0.12, 1000, 1000, 0.4, false},
      {0.30, 0, 0, 0, false}}},
    {"Boing.wav", {{0.45, 330, 110, 0.5, true}}},
    {"Shutdown.wav", {{0.40, 880, 330, 0.45, false}, {0.15, 330, 330, 0.45, true}}},
};

void Append16(std::string& out, unsigned value) {
    out += char(value & 0xFF);
    out += char((value >> 8) & 0xFF);
}
void Append32(std::string& out, unsigned long value) {
    Append16(out, unsigned(value & 0xFFFF));
    Append16(out, unsigned((value >> 16) & 0xFFFF));
}

std::vector<int16_t> Samples(const Sound& sound) {
    std::vector<int16_t> samples;
    double phase = 0;
    for (const Segment& s : sound.segments) {
        const int count = int(std::lround(s.seconds * kRate));
        const int ramp = kRate / 200;  // 5 ms in and out, so no piece clicks
        for (int i = 0; i < count; ++i) {
            const double t = double(i) / count;
            const double hz = s.fromHz + (s.toHz - s.fromHz) * t;
            phase += 2 * kPi * hz / kRate;
            double envelope = s.decay ? std::pow(1 - t, 2) : 1;
            if (i < ramp) envelope *= double(i) / ramp;
            if (count - i < ramp) envelope *= double(count - i) / ramp;
            const double value = hz > 0 ? s.level * envelope * std::sin(phase) : 0;
            samples.push_back(int16_t(std::lround(value * 32767)));
        }
    }
    return samples;
}

std::string WaveFile(const std::vector<int16_t>& samples) {
    const unsigned long dataBytes = samples.size() * 2;
    std::string out = "RIFF";
    Append32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    Append32(out, 16);         // size of the format chunk
    Append16(out, 1);          // PCM
    Append16(out, 1);          // mono
    Append32(out, kRate);      // samples a second
    Append32(out, kRate * 2);  // bytes a second
    Append16(out, 2);          // bytes a frame
    Append16(out, 16);         // bits a sample
    out += "data";
    Append32(out, dataBytes);
    for (int16_t s : samples) Append16(out, uint16_t(s));
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    for (const Sound& sound : kSounds) {
        const std::string path = std::string(argv[1]) + "/" + sound.name;
        const std::string bytes = WaveFile(Samples(sound));
        std::FILE* file = std::fopen(path.c_str(), "wb");
        bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        if (file && std::fclose(file) != 0) written = false;
        if (!written) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
