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
//       (I-vi-IV-V). The pad's notes spread from left to right, the echo answers from the other
//       side. As loud as kMusicLoudness.
//   ambient <seconds> <kind>
//       a loop of waves, wind, rain, storm, room (a quiet indoor draught) or clock (the room
//       with a ticking clockwork); each side has noise of its own under shared swells. As loud as
//       kAmbientLoudness, below the music.
//   effect <kind>
//       chime (a warm arpeggio rising from left to right over a breath of air), thunder (a
//       rolling rumble), rattle (a shut padlock knocked and shaken on its hasp), latch (a key
//       turned home in a lock), slide (a wooden panel pushed along its groove), swap (two shells
//       knocked together) or miss (a dull thud for a press on nothing). Each but the thunder
//       rings bright above 4 kHz, where the ear is keenest. As loud as kEffectLoudness, above the
//       music, and played once: mastered from their first sample to their last.
// The samples are stereo, left and right interleaved. Loops are synthesised around a circle, so
// their last sample runs on into their first without a click. The same recipe gives the same
// samples. False with the reason in error for a recipe
// that does not read.
bool SynthesiseRecipe(const std::string& kind, std::istream& words, int sampleRate,
                      std::vector<float>& samples, std::string& error);

constexpr int kRecipeChannels = 2;

// Loudness as the RMS of both channels. A player starts at the sound and music level 0.75, which
// plays 12.5 dB down: the music is made 12.5 dB above the -28.5 dBFS it is heard at, the ambience
// 6 dB below it, so that every effect a player causes stands well clear of both; the effects are
// made as loud as the mastering's limiting allows (tools/demogen/SoundMastering.h), each with no
// sample past kPeakCeiling (-1 dBFS).
constexpr float kMusicLoudness = 0.16f;
constexpr float kAmbientLoudness = 0.08f;
constexpr float kEffectLoudness = 0.84f;
constexpr float kPeakCeiling = 0.89f;

} // namespace HV50
