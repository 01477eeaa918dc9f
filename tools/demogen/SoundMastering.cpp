#include "tools/demogen/SoundMastering.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <deque>
#include <utility>

namespace HV50
{
namespace
{

// How long before a peak the gain starts down, and the time constant of its way back up.
constexpr double kLookAheadSeconds = 0.005;
constexpr double kReleaseSeconds = 0.06;
// The limiter aims a hair under the ceiling, so rounding to float never passes it.
constexpr double kCeilingMargin = 1.0 - 1e-6;

double RootMeanSquare(const std::vector<float>& samples)
{
    double sum = 0;
    for (const float sample : samples)
        sum += static_cast<double>(sample) * sample;
    return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

float Peak(const std::vector<float>& samples)
{
    float peak = 0;
    for (const float sample : samples)
        peak = std::max(peak, std::fabs(sample));
    return peak;
}

// The gain each frame may have at most for its loudest channel, driven, to stay under the ceiling.
std::vector<double> GainAllowed(const std::vector<float>& samples, std::size_t channels, double drive,
                                double ceiling)
{
    std::vector<double> allowed(samples.size() / channels, 1.0);
    for (std::size_t frame = 0; frame < allowed.size(); ++frame)
    {
        float loudest = 0;
        for (std::size_t channel = 0; channel < channels; ++channel)
            loudest = std::max(loudest, std::fabs(samples[frame * channels + channel]));
        if (loudest * drive > ceiling)
            allowed[frame] = ceiling / (loudest * drive);
    }
    return allowed;
}

// The value at a position that may lie past either end: a loop wraps round, a sound played once
// needs no limiting past its end and holds its first value before its start.
double ValueAt(const std::vector<double>& values, std::size_t at, std::ptrdiff_t offset, Playback playback)
{
    const auto count = static_cast<std::ptrdiff_t>(values.size());
    const std::ptrdiff_t position = static_cast<std::ptrdiff_t>(at) + offset;
    if (playback == Playback::Looped)
        return values[static_cast<std::size_t>(((position % count) + count) % count)];
    if (position >= count)
        return 1.0;
    return values[static_cast<std::size_t>(std::max<std::ptrdiff_t>(position, 0))];
}

// The least of the window's values from each one on.
std::vector<double> LeastAhead(const std::vector<double>& values, std::size_t window, Playback playback)
{
    const std::size_t count = values.size();
    std::vector<double> least(count);
    std::deque<std::pair<std::size_t, double>> candidates; // positions whose values rise from front to back
    for (std::size_t at = 0; at + 1 < count + window; ++at)
    {
        const double value = ValueAt(values, at, 0, playback);
        while (!candidates.empty() && candidates.back().second >= value)
            candidates.pop_back();
        candidates.emplace_back(at, value);
        if (at + 1 < window)
            continue;
        const std::size_t first = at + 1 - window;
        while (candidates.front().first < first)
            candidates.pop_front();
        least[first] = candidates.front().second;
    }
    return least;
}

// Lets the gain rise back towards 1 at the release's pace but never above the values; a loop goes
// twice round, so its start follows on from its end.
std::vector<double> Released(const std::vector<double>& values, double risePerFrame, Playback playback)
{
    std::vector<double> released(values.size());
    double gain = 1.0;
    const int laps = playback == Playback::Looped ? 2 : 1;
    for (int lap = 0; lap < laps; ++lap)
        for (std::size_t n = 0; n < values.size(); ++n)
            released[n] = gain = std::min(values[n], gain + (1.0 - gain) * risePerFrame);
    return released;
}

// The mean of the window's values up to each one: the gain glides down across the look-ahead. Each
// of those values covers the frame, so the mean never passes what it allows; before the start of a
// sound played once the first value stands in, which covers the first window.
std::vector<double> MeanBehind(const std::vector<double>& values, std::size_t window, Playback playback)
{
    const std::size_t count = values.size();
    const auto behind = static_cast<std::ptrdiff_t>(window - 1);
    std::vector<double> sums(count + window, 0.0);
    for (std::size_t at = 0; at + 1 < count + window; ++at)
        sums[at + 1] = sums[at] + ValueAt(values, at, -behind, playback);
    std::vector<double> means(count);
    for (std::size_t n = 0; n < count; ++n)
        means[n] = (sums[n + window] - sums[n]) / static_cast<double>(window);
    return means;
}

// How one sound is limited: its look-ahead in frames, its release and the ceiling it keeps under.
struct Limiter
{
    std::size_t window;
    double risePerFrame;
    double ceiling;
    Playback playback;
};

std::vector<float> Limited(const std::vector<float>& samples, std::size_t channels, const Limiter& limiter,
                           double drive)
{
    const std::vector<double> allowed = GainAllowed(samples, channels, drive, limiter.ceiling);
    const std::vector<double> gains =
        MeanBehind(Released(LeastAhead(allowed, limiter.window, limiter.playback), limiter.risePerFrame,
                            limiter.playback),
                   limiter.window, limiter.playback);
    std::vector<float> limited(samples.size());
    for (std::size_t n = 0; n < samples.size(); ++n)
        limited[n] = static_cast<float>(samples[n] * drive * gains[n / channels]);
    return limited;
}

} // namespace

void MasterSound(std::vector<float>& samples, int channels, int sampleRate, float loudness, float ceiling,
                 Playback playback)
{
    const auto width = static_cast<std::size_t>(channels);
    const std::size_t frames = samples.size() / width;
    const double rms = RootMeanSquare(samples);
    if (frames == 0 || rms <= 0)
        return;
    const Limiter limiter{
        std::clamp<std::size_t>(static_cast<std::size_t>(std::lround(kLookAheadSeconds * sampleRate)), 1,
                                frames),
        1.0 - std::exp(-1.0 / (kReleaseSeconds * sampleRate)), ceiling * kCeilingMargin, playback};
    const double mostDrive = limiter.ceiling / Peak(samples) * std::pow(10.0, kMostLimiting / 20.0);
    // Limiting takes some loudness off; drive harder until the loudness is reached or the limiter
    // would take off more than it may.
    double drive = std::min(loudness / rms, mostDrive);
    std::vector<float> mastered = Limited(samples, width, limiter, drive);
    for (int pass = 0; pass < 8; ++pass)
    {
        const double reached = RootMeanSquare(mastered);
        if (reached >= loudness * 0.999 || drive >= mostDrive)
            break;
        drive = std::min(drive * loudness / reached, mostDrive);
        mastered = Limited(samples, width, limiter, drive);
    }
    samples = std::move(mastered);
}

} // namespace HV50
