#include "compat/MixerOutput.h"

#include "compat/CompatLog.h"

#include <SDL.h>

namespace HV50
{

namespace
{
// About 23 ms per callback: short enough for the 30 ms refill poll to stay ahead.
constexpr Uint16 kCallbackFrames = 1024;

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
    if (m_device != 0)
    {
        return true;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0)
    {
        m_init = AudioInit::Subsystem;
        if (OpenDevice())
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
        if (OpenDevice())
        {
            return true;
        }
        SDL_AudioQuit();
        m_init = AudioInit::None;
    }
    CompatLog("Sound output: no audio driver: %s", SDL_GetError());
    return false;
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
    if (m_device == 0 || m_closing.joinable())
    {
        return;
    }
    m_closing = std::thread(SDL_CloseAudioDevice, m_device);
    m_device = 0;
}

void MixerOutput::Close()
{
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
