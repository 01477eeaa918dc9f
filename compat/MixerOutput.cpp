#include "compat/MixerOutput.h"

#include "compat/CompatLog.h"

#include <SDL.h>
#include <cstring>
#include <vector>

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

// SDL has one audio driver per process. Outputs share it: the first one in chooses it (null: SDL's
// choice, as SDL_AUDIODRIVER says), the last one out ends it. Only the audio part of SDL is started,
// not SDL_InitSubSystem's process-wide bookkeeping, which belongs to the main thread.
std::mutex gDriverMutex;
int gDriverUsers = 0;

bool HoldDriver(const char* name)
{
    std::lock_guard lock(gDriverMutex);
    if (gDriverUsers == 0 && SDL_AudioInit(name) != 0)
        return false;
    ++gDriverUsers;
    return true;
}

void LetGoOfDriver()
{
    std::lock_guard lock(gDriverMutex);
    if (--gDriverUsers == 0)
        SDL_AudioQuit();
}
} // namespace

MixerOutput::MixerOutput(std::shared_ptr<Mixer> mixer, std::chrono::milliseconds dummyPeriod)
    : m_mixer(std::move(mixer))
    , m_dummyPeriod(dummyPeriod)
{
}

MixerOutput::~MixerOutput()
{
    Close();
}

void MixerOutput::BeginOpen()
{
    if (!m_opening.joinable())
        m_opening = std::thread(
            [this]
            {
                m_open = Open();
                SDL_TLSCleanup(); // SDL did not make this thread: it would not free its error text
            });
}

bool MixerOutput::WaitUntilOpen()
{
    if (m_opening.joinable())
        m_opening.join();
    return m_open;
}

bool MixerOutput::PlaysOnDevice()
{
    WaitUntilOpen();
    return m_device != 0;
}

bool MixerOutput::Open()
{
    if (HoldDriver(nullptr))
    {
        m_driverHeld = true;
        if (Start())
            return true;
        LetGoOfDriver();
        m_driverHeld = false;
    }
    CompatLog("Sound output: %s; using the dummy audio driver", SDL_GetError());
    if (HoldDriver("dummy"))
    {
        m_driverHeld = true;
        if (Start())
            return true;
        LetGoOfDriver();
        m_driverHeld = false;
    }
    CompatLog("Sound output: no audio driver: %s", SDL_GetError());
    return false;
}

bool MixerOutput::Start()
{
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver == nullptr || std::strcmp(driver, "dummy") != 0)
        return OpenDevice();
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
        m_silentWake.wait_for(lock, m_dummyPeriod, [this] { return m_silentStop; });
    }
}

void MixerOutput::StopSilent()
{
    if (!m_silent.joinable())
        return;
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
        return false;
    SDL_PauseAudioDevice(m_device, 0);
    return true;
}

void MixerOutput::BeginClose()
{
    WaitUntilOpen();
    StopSilent();
    if (m_device == 0 || m_closing.joinable())
        return;
    m_closing = std::thread(SDL_CloseAudioDevice, m_device);
    m_device = 0;
}

void MixerOutput::Close()
{
    WaitUntilOpen();
    StopSilent();
    if (m_closing.joinable())
        m_closing.join();
    if (m_device != 0)
    {
        SDL_CloseAudioDevice(m_device);
        m_device = 0;
    }
    if (m_driverHeld)
    {
        LetGoOfDriver();
        m_driverHeld = false;
    }
}

} // namespace HV50
