#include "compat/MixerOutput.h"

#include "compat/CompatLog.h"

#include <SDL.h>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <utility>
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
// not SDL_InitSubSystem's process-wide bookkeeping, which belongs to the main thread. Starting or
// ending the driver may not return (a sound server that never answers), so it happens outside the
// mutex, and the others wait for it only so long.
enum class DriverState
{
    Stopped,
    Changing, // being started or ended
    Started,
};
std::mutex gDriverMutex;
std::condition_variable gDriverChanged;
DriverState gDriverState = DriverState::Stopped;
int gDriverUsers = 0;

bool HoldDriver(const char* name, std::chrono::milliseconds wait, const std::function<void()>& starting)
{
    std::unique_lock lock(gDriverMutex);
    if (!gDriverChanged.wait_for(lock, wait, [] { return gDriverState != DriverState::Changing; }))
    {
        SDL_SetError("another sound output is still starting or ending the audio driver");
        return false;
    }
    if (gDriverState == DriverState::Stopped)
    {
        gDriverState = DriverState::Changing;
        lock.unlock();
        if (starting)
            starting();
        const bool started = SDL_AudioInit(name) == 0;
        lock.lock();
        gDriverState = started ? DriverState::Started : DriverState::Stopped;
        gDriverChanged.notify_all();
        if (!started)
            return false;
    }
    ++gDriverUsers;
    return true;
}

void LetGoOfDriver()
{
    std::unique_lock lock(gDriverMutex);
    if (--gDriverUsers > 0)
        return;
    gDriverState = DriverState::Changing;
    lock.unlock();
    SDL_AudioQuit();
    lock.lock();
    gDriverState = DriverState::Stopped;
    gDriverChanged.notify_all();
}
} // namespace

// What the opening thread makes: the driver it holds, and the device or the dummy driver's pace.
// Shared with that thread, so that a thread left behind by closing ends what it opened itself.
class MixerOutput::Output
{
public:
    Output(std::shared_ptr<Mixer> mixer, const MixerOutputOptions& options)
        : m_mixer(std::move(mixer))
        , m_dummyPeriod(options.dummyPeriod)
        , m_driverWait(options.openingWait)
        , m_startingDriver(options.startingDriver)
    {
    }

    // On the opening thread.
    void OpenOnThisThread()
    {
        const bool open = Open();
        std::unique_lock lock(m_mutex);
        m_open = open;
        m_opened = true;
        if (m_leftBehind)
        {
            lock.unlock();
            Close();
        }
        else
        {
            m_changed.notify_all();
        }
    }

    // True when the opening ended within the wait. With leaveBehind, one that did not is left to
    // end by itself: it then closes what it opened.
    bool WaitForOpening(std::chrono::milliseconds wait, bool leaveBehind)
    {
        std::unique_lock lock(m_mutex);
        if (m_changed.wait_for(lock, wait, [this] { return m_opened; }))
            return true;
        if (leaveBehind)
            m_leftBehind = true;
        return false;
    }

    // These after the opening has ended, its thread joined.
    bool IsOpen() const { return m_open; }
    bool PlaysOnDevice() const { return m_device != 0; }
    // The device to close (SDL drains it first), no longer this output's.
    std::uint32_t TakeDevice() { return std::exchange(m_device, 0); }
    void StopSilent();
    void Close();

private:
    bool Open();
    bool Start();
    bool OpenDevice();
    void RunSilent();

    std::shared_ptr<Mixer> m_mixer;
    std::chrono::milliseconds m_dummyPeriod;
    std::chrono::milliseconds m_driverWait;
    std::function<void()> m_startingDriver;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_opened = false;     // the opening has ended
    bool m_leftBehind = false; // nobody waits for it any more: it closes what it opened

    bool m_open = false;
    std::uint32_t m_device = 0;
    bool m_driverHeld = false;
    std::thread m_silent; // takes the mixer's sound on the dummy driver
    std::mutex m_silentMutex;
    std::condition_variable m_silentWake;
    bool m_silentStop = false;
};

bool MixerOutput::Output::Open()
{
    if (HoldDriver(nullptr, m_driverWait, m_startingDriver))
    {
        m_driverHeld = true;
        if (Start())
            return true;
        LetGoOfDriver();
        m_driverHeld = false;
    }
    CompatLog("Sound output: %s; using the dummy audio driver", SDL_GetError());
    if (HoldDriver("dummy", m_driverWait, m_startingDriver))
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

bool MixerOutput::Output::Start()
{
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver == nullptr || std::strcmp(driver, "dummy") != 0)
        return OpenDevice();
    m_silentStop = false;
    m_silent = std::thread(&Output::RunSilent, this);
    return true;
}

// As SDL's dummy driver does: a callback's worth of sound at once, then one every period.
void MixerOutput::Output::RunSilent()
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

void MixerOutput::Output::StopSilent()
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

bool MixerOutput::Output::OpenDevice()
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

void MixerOutput::Output::Close()
{
    StopSilent();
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

MixerOutput::MixerOutput(std::shared_ptr<Mixer> mixer, MixerOutputOptions options)
    : m_output(std::make_shared<Output>(std::move(mixer), options))
    , m_openingWait(options.openingWait)
    , m_beforeOpening(std::move(options.beforeOpening))
{
}

MixerOutput::~MixerOutput()
{
    if (!OpeningEnded(m_openingWait, true))
    {
        CompatLog("Sound output: the device did not open within %lld ms; closing goes on without it",
                  static_cast<long long>(m_openingWait.count()));
        return;
    }
    if (m_closing.joinable())
        m_closing.join();
    m_output->Close();
}

void MixerOutput::BeginOpen()
{
    if (m_openingBegun)
        return;
    m_openingBegun = true;
    m_opening = std::thread(
        [output = m_output, before = m_beforeOpening]
        {
            if (before)
                before();
            output->OpenOnThisThread();
            SDL_TLSCleanup(); // SDL did not make this thread: it would not free its error text
        });
}

bool MixerOutput::OpeningEnded(std::chrono::milliseconds wait, bool leaveBehind)
{
    if (!m_opening.joinable())
        return true;
    if (!m_output->WaitForOpening(wait, leaveBehind))
    {
        if (leaveBehind)
            m_opening.detach();
        return false;
    }
    m_opening.join();
    return true;
}

bool MixerOutput::WaitUntilOpen()
{
    if (m_opening.joinable())
        m_opening.join();
    return m_openingBegun && m_output->IsOpen();
}

bool MixerOutput::PlaysOnDevice()
{
    return WaitUntilOpen() && m_output->PlaysOnDevice();
}

void MixerOutput::BeginClose()
{
    if (!OpeningEnded(std::chrono::milliseconds(0), false))
        return;
    m_output->StopSilent();
    if (m_closing.joinable())
        return;
    if (const std::uint32_t device = m_output->TakeDevice())
        m_closing = std::thread(SDL_CloseAudioDevice, device);
}

} // namespace HV50
