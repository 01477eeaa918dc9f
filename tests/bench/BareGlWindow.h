#pragma once

// A window (hidden until shown) with an OpenGL 2.1 context of its own, current while it lives
// and swapped without waiting for the display: the peers' programs draw into it.

#include <SDL2/SDL.h>

namespace HV50
{

class BareGlWindow
{
public:
    BareGlWindow(const char* title, int width, int height)
    {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        m_window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                    SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        m_context = m_window != nullptr ? SDL_GL_CreateContext(m_window) : nullptr;
        if (m_context != nullptr)
            SDL_GL_SetSwapInterval(0);
    }
    ~BareGlWindow()
    {
        if (m_context != nullptr)
            SDL_GL_DeleteContext(m_context);
        if (m_window != nullptr)
            SDL_DestroyWindow(m_window);
    }
    BareGlWindow(const BareGlWindow&) = delete;
    BareGlWindow& operator=(const BareGlWindow&) = delete;

    bool IsOpen() const { return m_context != nullptr; }
    void Show() { SDL_ShowWindow(m_window); }
    void Swap() { SDL_GL_SwapWindow(m_window); }

private:
    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
};

} // namespace HV50
