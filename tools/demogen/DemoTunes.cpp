#include "tools/demogen/DemoTunes.h"

#include "tools/demogen/SoundMastering.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

namespace HV50
{

namespace
{

constexpr double kTwoPi = 6.283185307179586;

// A small deterministic generator: the same seed gives the same music on every machine.
class Random
{
public:
    explicit Random(std::uint32_t seed) : m_state(seed * 2654435761u + 12345u) {}
    // Uniform in [0, 1).
    float Next()
    {
        m_state = m_state * 1664525u + 1013904223u;
        return static_cast<float>(m_state >> 8) / 16777216.0f;
    }
    float Noise() { return Next() * 2.0f - 1.0f; }

private:
    std::uint32_t m_state;
};

double Frequency(int midiNote)
{
    return 440.0 * std::pow(2.0, (midiNote - 69) / 12.0);
}

// The two channels of a loop, written around a circle: what runs past the end comes in at the
// start.
class Loop
{
public:
    Loop(std::size_t length, int sampleRate) : m_left(length, 0.0f), m_right(length, 0.0f), m_rate(sampleRate) {}

    // Pan from -1 (left) to 1 (right), at equal power.
    void Add(std::size_t at, float value, float pan)
    {
        const double angle = (pan + 1.0) * kTwoPi / 8;
        m_left[at % m_left.size()] += static_cast<float>(value * std::cos(angle) * std::sqrt(2.0));
        m_right[at % m_right.size()] += static_cast<float>(value * std::sin(angle) * std::sqrt(2.0));
    }
    std::size_t At(double seconds) const { return static_cast<std::size_t>(std::lround(seconds * m_rate)); }
    int Rate() const { return m_rate; }
    std::size_t Length() const { return m_left.size(); }
    std::vector<float>& Left() { return m_left; }
    std::vector<float>& Right() { return m_right; }
    // Left and right sample by sample.
    std::vector<float> Interleaved() const
    {
        std::vector<float> samples(m_left.size() * kRecipeChannels);
        for (std::size_t n = 0; n < m_left.size(); ++n)
        {
            samples[2 * n] = m_left[n];
            samples[2 * n + 1] = m_right[n];
        }
        return samples;
    }

private:
    std::vector<float> m_left;
    std::vector<float> m_right;
    int m_rate;
};

// The instruments: partials (multiple of the frequency, level) and an envelope.
struct Voice
{
    std::vector<std::pair<double, float>> partials;
    double attack;  // seconds to full level
    double decay;   // time constant of the fall after the attack; 0 holds the level
    double release; // seconds to silence after the note ends
};

const Voice kPluck{{{1.0, 1.0f}, {2.0, 0.45f}, {3.0, 0.18f}}, 0.004, 0.45, 0.04};
const Voice kPad{{{1.0, 1.0f}, {1.003, 0.8f}, {2.0, 0.25f}}, 0.35, 0.0, 0.5};
const Voice kBell{{{1.0, 1.0f}, {2.0, 0.35f}, {3.0, 0.1f}, {4.07, 0.06f}}, 0.006, 0.7, 0.08};
// The lamp's chime: the bell struck lightly, each note fading before the next rings far.
const Voice kChimeBell{{{1.0, 1.0f}, {2.0, 0.2f}}, 0.006, 0.16, 0.08};

void PlayNote(Loop& loop, double start, double seconds, double frequency, float level, const Voice& voice,
              float pan = 0.0f)
{
    const std::size_t first = loop.At(start);
    const auto length = static_cast<std::size_t>((seconds + voice.release) * loop.Rate());
    const double rate = loop.Rate();
    for (std::size_t n = 0; n < length; ++n)
    {
        const double t = static_cast<double>(n) / rate;
        double envelope = t < voice.attack ? t / voice.attack : 1.0;
        if (voice.decay > 0 && t >= voice.attack)
            envelope = std::exp(-(t - voice.attack) / voice.decay);
        if (t > seconds)
            envelope *= std::max(0.0, 1.0 - (t - seconds) / voice.release);
        double wave = 0;
        for (const auto& [multiple, partLevel] : voice.partials)
            wave += partLevel * std::sin(kTwoPi * frequency * multiple * t);
        loop.Add(first + n, static_cast<float>(level * envelope * wave), pan);
    }
}

// Echoes around the loop, delay seconds apart, each quieter by the feedback and thrown to the
// other side: the left channel's echo comes back on the right.
void Echo(Loop& loop, double delay, float feedback, float wet)
{
    std::vector<float>& left = loop.Left();
    std::vector<float>& right = loop.Right();
    const std::size_t length = loop.Length();
    const std::size_t lag = loop.At(delay) % length;
    std::vector<float> echoLeft(length, 0.0f);
    std::vector<float> echoRight(length, 0.0f);
    // Around the circle a few times, so the echo of the end reaches the start.
    for (int pass = 0; pass < 4; ++pass)
        for (std::size_t n = 0; n < length; ++n)
        {
            const std::size_t from = (n + length - lag) % length;
            echoLeft[n] = right[from] + feedback * echoRight[from];
            echoRight[n] = left[from] + feedback * echoLeft[from];
        }
    for (std::size_t n = 0; n < length; ++n)
    {
        left[n] += wet * echoLeft[n];
        right[n] += wet * echoRight[n];
    }
}

// --- Tunes ---

const std::map<std::string, std::vector<int>>& Modes()
{
    static const std::map<std::string, std::vector<int>> modes = {
        {"major", {0, 2, 4, 5, 7, 9, 11}},
        {"minor", {0, 2, 3, 5, 7, 8, 10}},
        {"dorian", {0, 2, 3, 5, 7, 9, 10}},
        {"mixolydian", {0, 2, 4, 5, 7, 9, 10}},
    };
    return modes;
}

bool ParseKey(const std::string& text, int& semitone)
{
    static const std::map<char, int> naturals = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                                 {'G', 7}, {'A', 9}, {'B', 11}};
    if (text.empty() || text.size() > 2 || !naturals.count(text[0]))
        return false;
    semitone = naturals.at(text[0]);
    if (text.size() == 2)
    {
        if (text[1] != '#' && text[1] != 'b')
            return false;
        semitone += text[1] == '#' ? 1 : -1;
    }
    semitone = (semitone + 12) % 12;
    return true;
}

// "I-vi-IV-V" as scale degrees 0 to 6.
bool ParseProgression(const std::string& text, std::vector<int>& degrees)
{
    static const char* const numerals[] = {"i", "ii", "iii", "iv", "v", "vi", "vii"};
    std::istringstream parts(text);
    std::string part;
    while (std::getline(parts, part, '-'))
    {
        std::transform(part.begin(), part.end(), part.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        const auto found = std::find(std::begin(numerals), std::end(numerals), part);
        if (found == std::end(numerals))
            return false;
        degrees.push_back(static_cast<int>(found - std::begin(numerals)));
    }
    return !degrees.empty() && degrees.size() <= 16;
}

struct Note
{
    int step;  // scale step above the key's root in octave 4
    int start; // in eighths from the bar's start
    int length;
};

// One bar of melody over the chord on the degree, from the step the melody is on.
std::vector<Note> MelodyBar(int degree, int& step, bool closing, Random& random)
{
    constexpr int lowest = 0;
    constexpr int highest = 11;
    const auto chordToneNear = [&](int from)
    {
        int best = from;
        int bestDistance = 99;
        for (int candidate = lowest; candidate <= highest; ++candidate)
        {
            const int offset = ((candidate - degree) % 7 + 7) % 7;
            const int distance = std::abs(candidate - from) + (random.Next() < 0.3f ? 1 : 0);
            if ((offset == 0 || offset == 2 || offset == 4) && distance < bestDistance && candidate != from)
            {
                best = candidate;
                bestDistance = distance;
            }
        }
        return best;
    };
    std::vector<Note> notes;
    if (closing)
    {
        step = chordToneNear(step);
        notes.push_back({step, 0, 4});
        step = chordToneNear(step);
        notes.push_back({step, 4, 4});
        return notes;
    }
    for (int slot = 0; slot < 8; ++slot)
    {
        if (slot == 0 || slot == 4)
            step = chordToneNear(step);
        else if (random.Next() < 0.3f && !notes.empty())
        {
            ++notes.back().length; // held on
            continue;
        }
        else
        {
            const float move = random.Next();
            step += move < 0.35f ? 1 : move < 0.7f ? -1 : move < 0.85f ? 2 : -2;
            if (step < lowest)
                step = lowest + (lowest - step);
            if (step > highest)
                step = highest - (step - highest);
        }
        notes.push_back({step, slot, 1});
    }
    return notes;
}

bool SynthesiseTune(std::istream& words, int sampleRate, std::vector<float>& samples, std::string& error)
{
    double bpm = 0;
    std::string keyText, mode, progressionText;
    unsigned seed = 0;
    int key = 0;
    std::vector<int> progression;
    if (!(words >> bpm >> keyText >> mode >> progressionText >> seed) || bpm < 30 || bpm > 240)
    {
        error = "a tune is: tune <bpm 30-240> <key> <mode> <progression> <seed>";
        return false;
    }
    if (!ParseKey(keyText, key) || !Modes().count(mode) || !ParseProgression(progressionText, progression))
    {
        error = "unknown key, mode or progression: " + keyText + " " + mode + " " + progressionText;
        return false;
    }
    const std::vector<int>& scale = Modes().at(mode);
    const auto midiOf = [&](int step, int octave)
    {
        const int wrapped = ((step % 7) + 7) % 7;
        return 12 * (octave + 1) + key + 12 * ((step - wrapped) / 7) +
               scale[static_cast<std::size_t>(wrapped)];
    };
    const double beat = 60.0 / bpm;
    const double eighth = beat / 2;
    const std::size_t bars = progression.size() * 2;
    Loop loop(static_cast<std::size_t>(std::lround(static_cast<double>(bars) * 4 * beat * sampleRate)),
              sampleRate);
    Random random(seed);
    std::vector<std::vector<Note>> firstPass;
    int step = 4;
    for (std::size_t bar = 0; bar < bars; ++bar)
    {
        const int degree = progression[bar % progression.size()];
        const double barStart = static_cast<double>(bar) * 4 * beat;
        const bool last = bar + 1 == bars;
        // The bass: the root, then the fifth, a half note each; the last bar holds the root.
        PlayNote(loop, barStart, last ? 4 * beat : 2 * beat, Frequency(midiOf(degree, 2)), 0.5f, kPluck);
        if (!last)
            PlayNote(loop, barStart + 2 * beat, 2 * beat, Frequency(midiOf(degree + 4, 2)), 0.4f, kPluck);
        // The pad: the chord held through the bar, its notes spread from left to right.
        for (const int third : {0, 2, 4})
            PlayNote(loop, barStart, 4 * beat, Frequency(midiOf(degree + third, 3)), 0.1f, kPad,
                     static_cast<float>(third - 2) * 0.35f);
        // The melody; the second time round opens with the first time's opening bar.
        std::vector<Note> notes;
        if (bar == progression.size() && !firstPass.empty())
        {
            notes = firstPass.front();
            step = notes.back().step;
        }
        else
            notes = MelodyBar(degree, step, last, random);
        if (bar < progression.size())
            firstPass.push_back(notes);
        for (const Note& note : notes)
            PlayNote(loop, barStart + note.start * eighth, note.length * eighth * 0.95,
                     Frequency(midiOf(note.step, 4)), 0.4f, kBell, static_cast<float>(note.step - 6) * 0.04f);
    }
    Echo(loop, 3 * eighth, 0.3f, 0.25f);
    samples = loop.Interleaved();
    MasterSound(samples, kRecipeChannels, sampleRate, kMusicLoudness, kPeakCeiling, Playback::Looped);
    return true;
}

// --- Ambient loops ---

// A one-pole low-pass filter.
class LowPass
{
public:
    LowPass(double cutoff, int sampleRate)
        : m_amount(static_cast<float>(1.0 - std::exp(-kTwoPi * cutoff / sampleRate)))
    {
    }
    float operator()(float in) { return m_out += m_amount * (in - m_out); }

private:
    float m_amount;
    float m_out = 0;
};

// A slow wave of whole cycles around the loop, from 0 to 1.
float Swell(std::size_t n, std::size_t length, int cycles, float phase = 0)
{
    return 0.5f +
           0.5f * static_cast<float>(std::sin(kTwoPi * cycles * static_cast<double>(n) / length + phase));
}

using Texture = std::function<float(std::size_t n, float noise)>;

// Filtered noise shaped by the texture, the run past the loop's end crossfaded into its start so
// the ends meet.
std::vector<float> NoiseLoop(std::size_t length, int sampleRate, std::uint32_t seed, const Texture& texture)
{
    const std::size_t overlap = static_cast<std::size_t>(sampleRate) / 2;
    Random random(seed);
    std::vector<float> stream(length + overlap);
    for (std::size_t n = 0; n < stream.size(); ++n)
        stream[n] = texture(n % length, random.Noise());
    std::vector<float> loop(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(length));
    for (std::size_t n = 0; n < overlap; ++n)
    {
        const double angle = kTwoPi / 4 * static_cast<double>(n) / overlap;
        loop[n] = static_cast<float>(stream[n] * std::sin(angle) + stream[length + n] * std::cos(angle));
    }
    return loop;
}

// Short decaying pings at the times, around the loop, each somewhere between left and right.
void Pings(Loop& loop, const std::vector<double>& times, double frequency, double seconds, float level,
           float spread, Random& random)
{
    for (const double time : times)
    {
        const std::size_t at = loop.At(time);
        const double pitch = frequency * (0.85 + 0.3 * random.Next());
        const float strength = level * (0.5f + 0.5f * random.Next());
        const float pan = spread * random.Noise();
        for (std::size_t n = 0; n < static_cast<std::size_t>(seconds * loop.Rate()); ++n)
        {
            const double t = static_cast<double>(n) / loop.Rate();
            loop.Add(at + n,
                     static_cast<float>(strength * std::exp(-t / (seconds / 5)) * std::sin(kTwoPi * pitch * t)),
                     pan);
        }
    }
}

// The sound of one channel of an ambient loop: a texture with filters of its own. The swells are
// shared by both channels, the noise under them is not.
Texture AmbientTexture(const std::string& kind, std::size_t length, int sampleRate, int slow)
{
    struct Filters
    {
        LowPass low1, low2, band1, band2, rumble1, rumble2, air;
    };
    auto f = std::make_shared<Filters>(Filters{LowPass(450, sampleRate), LowPass(450, sampleRate),
                                               LowPass(900, sampleRate), LowPass(250, sampleRate),
                                               LowPass(120, sampleRate), LowPass(120, sampleRate),
                                               LowPass(2500, sampleRate)});
    const auto wind = [f, length, slow](std::size_t n, float noise)
    {
        const float gust = 0.3f + 0.4f * Swell(n, length, slow) + 0.3f * Swell(n, length, slow * 2 + 1, 1.0f);
        return (f->band1(noise) - f->band2(noise)) * gust * 2.0f;
    };
    const auto rain = [f](float noise) { return (noise - f->air(noise)) * 0.12f; };
    if (kind == "waves")
        return [f, length, slow](std::size_t n, float noise)
        {
            const float swell = Swell(n, length, slow, -1.57f);
            return f->low2(f->low1(noise)) * (0.3f + swell) * 3.0f +
                   (noise - f->air(noise)) * 0.1f * swell * swell * swell;
        };
    if (kind == "wind")
        return wind;
    if (kind == "rain")
        return [f, rain](std::size_t, float noise) { return rain(noise) + f->low2(f->low1(noise)) * 0.5f; };
    if (kind == "storm")
        return [f, wind, rain, length, slow](std::size_t n, float noise)
        {
            const float roll = f->rumble2(f->rumble1(noise)) * 6.0f * Swell(n, length, slow, 2.0f);
            return wind(n, noise) * 1.3f + rain(noise) + roll;
        };
    return [f, length, slow](std::size_t n, float noise)
    { return f->low2(f->low1(noise)) * (0.6f + 0.4f * Swell(n, length, slow)) * 1.5f; };
}

bool SynthesiseAmbient(std::istream& words, int sampleRate, std::vector<float>& samples, std::string& error)
{
    double seconds = 0;
    std::string kind;
    static const char* const kinds[] = {"waves", "wind", "rain", "storm", "room", "clock"};
    if (!(words >> seconds >> kind) || seconds < 2 || seconds > 60 ||
        std::find(std::begin(kinds), std::end(kinds), kind) == std::end(kinds))
    {
        error = "an ambient loop is: ambient <seconds 2-60> <waves|wind|rain|storm|room|clock>";
        return false;
    }
    const auto length = static_cast<std::size_t>(std::lround(seconds * sampleRate));
    const int slow = std::max(1, static_cast<int>(seconds / 5));
    Random random(static_cast<std::uint32_t>(length));
    Loop loop(length, sampleRate);
    const auto seed = static_cast<std::uint32_t>(kind.size() * 7919);
    loop.Left() = NoiseLoop(length, sampleRate, seed, AmbientTexture(kind, length, sampleRate, slow));
    loop.Right() = NoiseLoop(length, sampleRate, seed + 104729u, AmbientTexture(kind, length, sampleRate, slow));
    if (kind == "rain" || kind == "storm")
    {
        std::vector<double> drops;
        for (double t = 0; t < seconds; t += 0.05 + 0.2 * random.Next())
            drops.push_back(t);
        Pings(loop, drops, 3200, 0.03, 0.08f, 0.9f, random);
    }
    if (kind == "clock")
    {
        // Tick and tock, half a second apart, from a clock a little off to one side.
        std::vector<double> ticks, tocks;
        for (double t = 0; t + 0.25 < seconds; t += 1.0)
        {
            ticks.push_back(t);
            tocks.push_back(t + 0.5);
        }
        Pings(loop, ticks, 2000, 0.02, 0.5f, 0.2f, random);
        Pings(loop, tocks, 1500, 0.02, 0.4f, 0.2f, random);
    }
    samples = loop.Interleaved();
    MasterSound(samples, kRecipeChannels, sampleRate, kAmbientLoudness, kPeakCeiling, Playback::Looped);
    return true;
}

// --- Effects ---

void FadeOut(std::vector<float>& samples, std::size_t length)
{
    length = std::min(length, samples.size());
    for (std::size_t n = 0; n < length; ++n)
        samples[samples.size() - 1 - n] *= static_cast<float>(n) / static_cast<float>(length);
}

// A struck body: partials (frequency, level) that ring down together from `start`, with a burst
// of bright noise at the strike.
struct Strike
{
    std::vector<std::pair<double, float>> partials;
    double ring;  // time constant of the partials' fall
    float noise;  // level of the strike's noise
    double crack; // time constant of the noise's fall
};

void PlayStrike(Loop& loop, double start, const Strike& strike, float level, float pan, Random& random)
{
    LowPass dull(3500, loop.Rate());
    const std::size_t first = loop.At(start);
    const auto length = static_cast<std::size_t>(6 * std::max(strike.ring, strike.crack) * loop.Rate());
    for (std::size_t n = 0; n < length; ++n)
    {
        const double t = static_cast<double>(n) / loop.Rate();
        double ring = 0;
        for (const auto& [frequency, partLevel] : strike.partials)
            ring += partLevel * std::sin(kTwoPi * frequency * t);
        const float noise = random.Noise();
        const double crack = strike.noise * (noise - dull(noise)) * std::exp(-t / strike.crack);
        loop.Add(first + n, static_cast<float>(level * (ring * std::exp(-t / strike.ring) + crack)), pan);
    }
}

void Chime(Loop& loop, Random& random)
{
    LowPass breath(700, loop.Rate());
    const auto swell = static_cast<std::size_t>(1.2 * loop.Rate());
    for (std::size_t n = 0; n < swell; ++n)
        loop.Add(n, breath(random.Noise()) * 0.3f * static_cast<float>(std::sin(kTwoPi / 2 * n / swell)),
                 0.0f);
    // The arpeggio rises from left to right, a glint of air on each note.
    int at = 0;
    for (const int note : {60, 64, 67, 72, 76, 79})
    {
        const float pan = -0.25f + 0.1f * static_cast<float>(at);
        PlayNote(loop, 0.11 * at, 0.2, Frequency(note), 0.35f, kChimeBell, pan);
        PlayStrike(loop, 0.11 * at, Strike{{}, 0.01, 0.5f, 0.012}, 0.35f, pan, random);
        ++at;
    }
}

void Thunder(Loop& loop, Random& random, std::size_t length)
{
    // The roll is the same on both sides, the crackle on top of it is not.
    const int rate = loop.Rate();
    LowPass low1(160, rate), low2(160, rate), crackleLeft(3000, rate), crackleRight(3000, rate);
    for (std::size_t n = 0; n < length; ++n)
    {
        const double t = static_cast<double>(n) / rate;
        const float noise = random.Noise();
        const float other = random.Noise();
        const float roll = static_cast<float>(std::min(1.0, t / 0.08) * std::exp(-t / 1.1) *
                                              (0.7 + 0.3 * std::sin(kTwoPi * 2.5 * t)));
        const float rumble = low2(low1(noise)) * 8.0f * roll;
        const auto crackle = static_cast<float>(std::exp(-t / 0.12));
        loop.Left()[n] += rumble + (noise - crackleLeft(noise)) * crackle;
        loop.Right()[n] += rumble + (other - crackleRight(other)) * crackle;
    }
}

// A bright, hollow buzz of the odd harmonics up to 12 kHz, the n-th at 1/n^tilt of the first (a
// square wave at tilt 1), its pitch gliding from one frequency to another: few peaks for its
// loudness, so it stands out at a level the limiter leaves whole. It rises over the attack, falls
// with the decay's time constant (0 holds it) and fades out over its last 20 ms.
struct Buzz
{
    double seconds;
    double from, to; // pitch in Hz at the start and the end
    double tilt;
    double attack, decay;
};

void PlayBuzz(Loop& loop, double start, const Buzz& buzz, float level, float pan)
{
    const int rate = loop.Rate();
    const std::size_t first = loop.At(start);
    const auto length = static_cast<std::size_t>(buzz.seconds * rate);
    double phase = 0;
    for (std::size_t n = 0; n < length; ++n)
    {
        const double t = static_cast<double>(n) / rate;
        const double pitch = buzz.from + (buzz.to - buzz.from) * t / buzz.seconds;
        phase += kTwoPi * pitch / rate;
        double wave = 0;
        for (int partial = 1; partial * pitch < std::min(12000.0, rate / 2.5); partial += 2)
            wave += std::sin(partial * phase) / std::pow(partial, buzz.tilt);
        double envelope = std::min(1.0, t / buzz.attack) * std::min(1.0, (buzz.seconds - t) / 0.02);
        if (buzz.decay > 0)
            envelope *= std::exp(-t / buzz.decay);
        loop.Add(first + n, static_cast<float>(level * envelope * wave), pan);
    }
}

// A shut padlock shaken on its hasp: a dull knock, then four clanks of metal on metal, each
// ringing in its own bright partials.
void Rattle(Loop& loop, Random& random)
{
    for (std::size_t n = 0; n < static_cast<std::size_t>(0.12 * loop.Rate()); ++n)
    {
        const double t = static_cast<double>(n) / loop.Rate();
        loop.Add(n, static_cast<float>(std::sin(kTwoPi * 95.0 * t) * std::exp(-t / 0.04)), 0.0f);
    }
    const Strike clank{{{1870.0, 1.0f}, {2930.0, 0.7f}, {4410.0, 0.6f}, {6250.0, 0.4f}}, 0.035, 1.2f, 0.006};
    const double hits[][2] = {{0.02, 1.0}, {0.1, 0.75}, {0.17, 0.9}, {0.25, 0.55}};
    for (const auto& [start, level] : hits)
    {
        PlayStrike(loop, start, clank, static_cast<float>(level), static_cast<float>(level - 0.8), random);
        // The shackle knocking in the hasp.
        PlayBuzz(loop, start, Buzz{0.07, 900, 860, 1.0, 0.002, 0.03}, static_cast<float>(level) * 0.5f, 0.0f);
    }
}

// A key turned home: a light tick as it enters, then the bolt's bright clunk over a low thump.
void Latch(Loop& loop, Random& random)
{
    PlayStrike(loop, 0.0, Strike{{{3100.0, 0.5f}, {5300.0, 0.3f}}, 0.008, 0.8f, 0.004}, 0.4f, -0.1f, random);
    PlayBuzz(loop, 0.08, Buzz{0.2, 640, 600, 1.0, 0.002, 0.06}, 0.6f, 0.1f);
    PlayStrike(loop, 0.08, Strike{{{120.0, 1.0f}}, 0.05, 1.0f, 0.006}, 0.7f, 0.1f, random);
}

// A wooden panel pushed along its groove: a rising rub that swells and fades, then a knock as it
// comes to rest.
void Slide(Loop& loop, Random& random)
{
    PlayBuzz(loop, 0.0, Buzz{0.22, 380, 520, 1.0, 0.05, 0.0}, 0.5f, -0.3f);
    PlayBuzz(loop, 0.2, Buzz{0.12, 300, 280, 1.0, 0.002, 0.04}, 0.7f, 0.3f);
    PlayStrike(loop, 0.2, Strike{{{160.0, 1.0f}}, 0.04, 1.0f, 0.005}, 0.6f, 0.3f, random);
}

// Two shells knocked together as they change places, the one on the left and then the other.
void Swap(Loop& loop, Random& random)
{
    PlayBuzz(loop, 0.0, Buzz{0.12, 1250, 1200, 1.0, 0.002, 0.05}, 0.7f, -0.4f);
    PlayStrike(loop, 0.0, Strike{{}, 0.01, 1.0f, 0.004}, 0.5f, -0.4f, random);
    PlayBuzz(loop, 0.06, Buzz{0.14, 1500, 1450, 1.0, 0.002, 0.05}, 0.7f, 0.4f);
    PlayStrike(loop, 0.06, Strike{{}, 0.01, 1.0f, 0.004}, 0.5f, 0.4f, random);
}

// A press on nothing: a short buzz falling away over a low thud.
void Miss(Loop& loop, Random& random)
{
    PlayBuzz(loop, 0.0, Buzz{0.25, 600, 400, 1.0, 0.004, 0.09}, 0.6f, 0.0f);
    PlayStrike(loop, 0.0, Strike{{{150.0, 1.0f}}, 0.04, 0.8f, 0.006}, 0.6f, 0.0f, random);
}

struct EffectKind
{
    const char* name;
    double seconds;
    std::uint32_t seed;
    std::function<void(Loop&, Random&, std::size_t length)> make;
};

const std::vector<EffectKind>& EffectKinds()
{
    static const std::vector<EffectKind> kinds = {
        {"chime", 2.2, 11u, [](Loop& loop, Random& random, std::size_t) { Chime(loop, random); }},
        {"thunder", 3.5, 13u, Thunder},
        {"rattle", 0.6, 17u, [](Loop& loop, Random& random, std::size_t) { Rattle(loop, random); }},
        {"latch", 0.45, 19u, [](Loop& loop, Random& random, std::size_t) { Latch(loop, random); }},
        {"slide", 0.45, 23u, [](Loop& loop, Random& random, std::size_t) { Slide(loop, random); }},
        {"swap", 0.35, 29u, [](Loop& loop, Random& random, std::size_t) { Swap(loop, random); }},
        {"miss", 0.35, 31u, [](Loop& loop, Random& random, std::size_t) { Miss(loop, random); }},
    };
    return kinds;
}

bool SynthesiseEffect(std::istream& words, int sampleRate, std::vector<float>& samples, std::string& error)
{
    std::string kind;
    words >> kind;
    const auto found = std::find_if(EffectKinds().begin(), EffectKinds().end(),
                                    [&kind](const EffectKind& effect) { return kind == effect.name; });
    if (found == EffectKinds().end())
    {
        error = "an effect is: effect <chime|thunder|rattle|latch|slide|swap|miss>";
        return false;
    }
    Random random(found->seed);
    const auto length = static_cast<std::size_t>(found->seconds * sampleRate);
    // A loop longer than the sound: nothing wraps round.
    Loop loop(length * 2, sampleRate);
    found->make(loop, random, length);
    for (std::vector<float>* channel : {&loop.Left(), &loop.Right()})
    {
        channel->resize(length);
        FadeOut(*channel, static_cast<std::size_t>(sampleRate) / 10);
    }
    samples = loop.Interleaved();
    MasterSound(samples, kRecipeChannels, sampleRate, kEffectLoudness, kPeakCeiling, Playback::Once);
    return true;
}

} // namespace

bool SynthesiseRecipe(const std::string& kind, std::istream& words, int sampleRate,
                      std::vector<float>& samples, std::string& error)
{
    if (kind == "tune")
        return SynthesiseTune(words, sampleRate, samples, error);
    if (kind == "ambient")
        return SynthesiseAmbient(words, sampleRate, samples, error);
    if (kind == "effect")
        return SynthesiseEffect(words, sampleRate, samples, error);
    error = "unknown recipe " + kind;
    return false;
}

} // namespace HV50
