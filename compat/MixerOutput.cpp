#include "compat/MixerOutput.h"

#include "compat/CompatLog.h"

#include <SDL.h>
#include <chrono>
#include <cstring>
#include <vector>

namespace HV50
{

namespace
{
// About 23 ms per callback: short enough for the 30 ms refill poll to stay ahead.
constexpr Uint16 kCallbackFrames = 1024;
// The pause between two callbacks of SDL's dummy driver, in whole milliseconds as it counts.
constexpr std::chrono::milliseconds kCallbackPeriod(kCallbackFrames * 1000 / Mixer::kSampleRate);

void MixCallback(void* user, Uint8* stream, int length)
{
    static_cast<Mixer*>(user)->Mix(reinterpret_cast<std::int16_t*>(stream),
                                   static_cast<std::size_t>(length) / (Mixer::kChannels * 2));
}
} // namespace

MixerOutput::MixerOutput(std::shared_ptr<Mixer> mixer) : m_mixer(std::move(mixer)) {}

MixerOutput::~MixerOutput()
{
    Close();
}

bool MixerOutput::Open()
{
    if (m_device != 0 || m_silent.joinable())
    {
        return true;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0)
    {
        m_init = AudioInit::Subsystem;
        if (Start())
        {
            return true;
        }
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_init = AudioInit::None;
    }
    CompatLog("Sound output: %s; using the dummy audio driver", SDL_GetError());
    if (SDL_AudioInit("dummy") == 0)
    {
        m_init = AudioInit::DummyDriver;
        if (Start())
        {
            return true;
        }
        SDL_AudioQuit();
        m_init = AudioInit::None;
    }
    CompatLog("Sound output: no audio driver: %s", SDL_GetError());
    return false;
}

bool MixerOutput::Start()
{
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver == nullptr || std::strcmp(driver, "dummy") != 0)
    {
        return OpenDevice();
    }
    m_silentStop = false;
    m_silent = std::thread(&MixerOutput::RunSilent, this);
    return true;
}

// As SDL's dummy driver does: a callback's worth of sound at once, then one every period.
void MixerOutput::RunSilent()
{
    std::vector<std::int16_t> buffer(static_cast<std::size_t>(kCallbackFrames) * Mixer::kChannels);
    std::unique_lock lock(m_silentMutex);
    while (!m_silentStop)
    {
        lock.unlock();
        m_mixer->Mix(buffer.data(), kCallbackFrames);
        lock.lock();
        m_silentWake.wait_for(lock, kCallbackPeriod, [this] { return m_silentStop; });
    }
}

void MixerOutput::StopSilent()
{
    if (!m_silent.joinable())
    {
        return;
    }
    {
        std::lock_guard lock(m_silentMutex);
        m_silentStop = true;
    }
    m_silentWake.notify_one();
    m_silent.join();
}

bool MixerOutput::OpenDevice()
{
    SDL_AudioSpec wanted{};
    wanted.freq = Mixer::kSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = Mixer::kChannels;
    wanted.samples = kCallbackFrames;
    wanted.callback = MixCallback;
    wanted.userdata = m_mixer.get();
    // No allowed changes: SDL converts to whatever the hardware takes.
    m_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (m_device == 0)
    {
        return false;
    }
    SDL_PauseAudioDevice(m_device, 0);
    return true;
}

void MixerOutput::BeginClose()
{
    StopSilent();
    if (m_device == 0 || m_closing.joinable())
    {
        return;
    }
    m_closing = std::thread(SDL_CloseAudioDevice, m_device);
    m_device = 0;
}

void MixerOutput::Close()
{
    StopSilent();
    if (m_closing.joinable())
    {
        m_closing.join();
    }
    if (m_device != 0)
    {
        SDL_CloseAudioDevice(m_device);
        m_device = 0;
    }
    if (m_init == AudioInit::Subsystem)
    {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    else if (m_init == AudioInit::DummyDriver)
    {
        SDL_AudioQuit();
    }
    m_init = AudioInit::None;
}

} // namespace HV50
