#pragma once

#include <memory>

namespace HV50
{

class TWindow;
class TWindowScript;

// The owner of the window tree. For now it keeps the root window, the attached window script
// and the movie-input flag; the window layer fills in the rest.
class TWindowManager
{
public:
    TWindowManager();
    virtual ~TWindowManager();
    TWindowManager(const TWindowManager&) = delete;
    TWindowManager& operator=(const TWindowManager&) = delete;

    TWindow* GetRootWindow() const { return m_root.get(); }
    // Takes ownership.
    void SetRootWindow(TWindow* window);

    // Not owned; null detaches.
    void Attach(TWindowScript* script) { m_script = script; }
    TWindowScript* GetWindowScript() const { return m_script; }

    // Set while a movie over the game takes the pointer's clicks.
    void SetMovieInput(bool on) { m_movieInput = on; }
    bool IsMovieInput() const { return m_movieInput; }

private:
    std::unique_ptr<TWindow> m_root;
    TWindowScript* m_script = nullptr;
    bool m_movieInput = false;
};

} // namespace HV50
