#pragma once

#include <vector>

namespace HV50
{

// The last step of every sound demogen makes: a gain that brings the sound to its loudness (the
// RMS of all its samples) and a look-ahead peak limiter that keeps every sample at or below the
// ceiling without clipping. The limiter turns the gain down smoothly a few milliseconds before a
// peak and lets it back up over a fraction of a second, the same on every channel, so the sound
// keeps its stereo image and no wave is bent out of shape. It takes off at most kMostLimiting
// decibels: a sound that could only reach its loudness by being squashed harder stays quieter.
// The samples are interleaved, `channels` to a frame. A loop is limited around its join: the gain
// at the end runs on into the start, so it stays seamless. A sound played once is limited from its
// first sample to its last: what comes late never turns its start down. The same samples give the
// same result.
enum class Playback
{
    Looped,
    Once,
};

void MasterSound(std::vector<float>& samples, int channels, int sampleRate, float loudness, float ceiling,
                 Playback playback);

constexpr float kMostLimiting = 20.0f;

} // namespace HV50
