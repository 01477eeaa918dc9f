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
// The samples are interleaved, `channels` to a frame, and treated as a loop: the gain at the end
// runs on into the start, so a loop stays seamless. The same samples give the same result.
void MasterSound(std::vector<float>& samples, int channels, int sampleRate, float loudness, float ceiling);

constexpr float kMostLimiting = 20.0f;

} // namespace HV50
