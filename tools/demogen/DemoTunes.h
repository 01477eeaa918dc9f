#pragma once

#include <istream>
#include <string>
#include <vector>

namespace HV50
{

// The demo's music, ambient loops and richer effects, synthesised from a short recipe (the words
// after a sound's name in demo/sounds.txt, tools/demogen/DemoSounds.h):
//   tune <bpm> <key> <mode> <progression> <seed>
//       a loop of twice the chord progression, one bar of four beats per chord: a plucked bass,
//       a soft pad on the chord and a bell-like melody on the scale, made up from the seed;
//       key a note name (C, Eb, Bb...: "#" starts a comment, so sharps go as flats), mode
//       major, minor, dorian or mixolydian, progression roman numerals joined by "-"
//       (I-vi-IV-V). Peaks at kMusicPeak, below the effects.
//   ambient <seconds> <kind>
//       a loop of waves, wind, rain, storm, room (a quiet indoor draught) or clock (the room
//       with a ticking clockwork); peaks at kAmbientPeak.
//   effect <kind>
//       chime (a warm rising arpeggio over a breath of air), thunder (a rolling rumble) or
//       rattle (a shut padlock knocked and shaken on its hasp).
// Loops are synthesised around a circle, so their last sample runs on into their first without
// a click. The same recipe gives the same samples. False with the reason in error for a recipe
// that does not read.
bool SynthesiseRecipe(const std::string& kind, std::istream& words, int sampleRate,
                      std::vector<float>& samples, std::string& error);

constexpr float kMusicPeak = 0.3f;
constexpr float kAmbientPeak = 0.2f;
constexpr float kEffectPeak = 0.5f;

} // namespace HV50
