#pragma once

// Result codes, flags and records of the sound device stand-in, shaped as the engine's sound
// back end calls them. Only what the engine uses is here.

#include <cstdint>

namespace HV50 {

// A 32-bit call result as the engine logs it ("0x%x"); negative values are failures.
using DSResult = std::int32_t;

inline constexpr DSResult DS_OK = 0;
inline constexpr DSResult DSERR_INVALIDPARAM = static_cast<DSResult>(0x80070057);
inline constexpr DSResult DSERR_OUTOFMEMORY = static_cast<DSResult>(0x8007000E);
inline constexpr DSResult DSERR_NOAGGREGATION = static_cast<DSResult>(0x80040110);
inline constexpr DSResult DSERR_CONTROLUNAVAIL = static_cast<DSResult>(0x8878001E);
inline constexpr DSResult DSERR_INVALIDCALL = static_cast<DSResult>(0x88780032);
inline constexpr DSResult DSERR_BADFORMAT = static_cast<DSResult>(0x88780064);
inline constexpr DSResult DSERR_NODRIVER = static_cast<DSResult>(0x88780078);

// Buffer description flags. Controls other than volume (pan, frequency, position
// notifications) are not offered: asking for them fails with DSERR_CONTROLUNAVAIL.
inline constexpr std::uint32_t DSBCAPS_PRIMARYBUFFER = 0x1;
inline constexpr std::uint32_t DSBCAPS_CTRLVOLUME = 0x80;
inline constexpr std::uint32_t DSBCAPS_GLOBALFOCUS = 0x8000;
inline constexpr std::uint32_t DSBCAPS_GETCURRENTPOSITION2 = 0x10000;

inline constexpr std::uint32_t DSBPLAY_LOOPING = 0x1;

// Status bits; a buffer of this stand-in is never lost.
inline constexpr std::uint32_t DSBSTATUS_PLAYING = 0x1;
inline constexpr std::uint32_t DSBSTATUS_LOOPING = 0x4;

// Volume in hundredths of a decibel of attenuation.
inline constexpr std::int32_t DSBVOLUME_MIN = -10000;
inline constexpr std::int32_t DSBVOLUME_MAX = 0;

inline constexpr std::uint32_t DSSCL_PRIORITY = 2;

inline constexpr std::uint16_t WAVE_FORMAT_PCM = 1;

// Sample format of a buffer: interleaved little-endian PCM.
struct WAVEFORMATEX {
    std::uint16_t wFormatTag = 0;
    std::uint16_t nChannels = 0;
    std::uint32_t nSamplesPerSec = 0;
    std::uint32_t nAvgBytesPerSec = 0;
    std::uint16_t nBlockAlign = 0;
    std::uint16_t wBitsPerSample = 0;
    std::uint16_t cbSize = 0;
};

// What CreateSoundBuffer makes. dwSize is not checked: the engine writes the size the record
// has on its original 32-bit platform. lpwfxFormat is null for the primary buffer.
struct DSBUFFERDESC {
    std::uint32_t dwSize = 0;
    std::uint32_t dwFlags = 0;
    std::uint32_t dwBufferBytes = 0;
    std::uint32_t dwReserved = 0;
    const WAVEFORMATEX* lpwfxFormat = nullptr;
};

// Device capabilities; the caller sets dwSize to the record's size (96 bytes).
struct DSCAPS {
    std::uint32_t dwSize = 0;
    std::uint32_t dwFlags = 0;
    std::uint32_t dwMinSecondarySampleRate = 0;
    std::uint32_t dwMaxSecondarySampleRate = 0;
    std::uint32_t dwPrimaryBuffers = 0;
    std::uint32_t dwReserved[19] = {};
};
static_assert(sizeof(DSCAPS) == 96);

} // namespace HV50
