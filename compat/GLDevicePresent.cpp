#include "compat/GLDevice.h"

// Presenting frames: Present, and the copy of the back buffer onto a window of another size.

#include "compat/CompatLog.h"
#include "compat/D3DSurface.h"
#include "compat/GLDeviceSupport.h"
#include "compat/ViewFit.h"

#include <SDL2/SDL.h>

namespace HV50
{

using namespace GLDeviceSupport;

D3DResult GLDevice::Present()
{
    if (lost_)
        return D3DERR_DEVICELOST;
    DeleteReleasedObjects();
    if (drawsIntoWindow_)
    {
        const D3DResult result = TakeGLError("Present");
        SDL_GL_SwapWindow(window_);
        windowPresented_ = true;
        ChooseFramePath();
        return result;
    }
    if (!windowShown_)
    {
        // Nothing can show the window: the frame ends in the back buffer, which keeps it for
        // reading back, finished before the next frame starts (on the software rasteriser a
        // bare flush let large scenes fall to half the rate they reach when the frame ends).
        glFinish();
        return TakeGLError("Present");
    }
    CopyBackBufferToWindow();
    const D3DResult result = TakeGLError("Present");
    SDL_GL_SwapWindow(window_);
    windowPresented_ = true;
    ChooseFramePath();
    BindRenderTarget();
    return result;
}

void GLDevice::PreparePresent()
{
    if (!CopiesOntoWindow())
        return;
    CopyBackBufferToWindow();
    BindRenderTarget();
    TakeGLError("PreparePresent");
    // The copy's work is done before the context goes back to the drawing thread.
    glFinish();
}

namespace
{

// The copy onto the window draws the back buffer as a textured rectangle: a software rasteriser
// gets that ready in a fraction of the time a filtered framebuffer blit takes on its first use.
const char* const CopyVertexShader = "varying vec2 at;\n"
                                     "void main()\n"
                                     "{\n"
                                     "    gl_Position = gl_Vertex;\n"
                                     "    at = gl_MultiTexCoord0.xy;\n"
                                     "}\n";
const char* const CopyPixelShader = "uniform sampler2D picture;\n"
                                    "varying vec2 at;\n"
                                    "void main()\n"
                                    "{\n"
                                    "    gl_FragColor = texture2D(picture, at);\n"
                                    "}\n";

GLuint CompileCopyShader(GLenum stage, const char* source)
{
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE)
        return shader;
    glDeleteShader(shader);
    return 0;
}

// The copy's program (its sampler reads texture unit 0), or 0 when it cannot be made.
GLuint MakeCopyProgram()
{
    const GLuint vertex = CompileCopyShader(GL_VERTEX_SHADER, CopyVertexShader);
    const GLuint pixel = CompileCopyShader(GL_FRAGMENT_SHADER, CopyPixelShader);
    GLuint program = 0;
    GLint linked = GL_FALSE;
    if (vertex != 0 && pixel != 0)
    {
        program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, pixel);
        glLinkProgram(program);
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
    }
    glDeleteShader(vertex);
    glDeleteShader(pixel);
    if (linked == GL_TRUE)
        return program;
    glDeleteProgram(program);
    return 0;
}

} // namespace

// Binds the program Present copies with, made on first use; false (logged once) when it cannot be.
bool GLDevice::UseCopyProgram()
{
    if (copyProgram_ == 0 && !copyProgramFailed_)
    {
        copyProgram_ = MakeCopyProgram();
        copyProgramFailed_ = copyProgram_ == 0;
        if (copyProgramFailed_)
            CompatLog("GL device: the program that copies frames onto the window cannot be made");
    }
    if (copyProgram_ == 0)
        return false;
    glUseProgram(copyProgram_);
    return true;
}

// Scales the back buffer onto the window's own back buffer (letterboxed when it keeps its shape),
// leaving the window's framebuffer bound. Sampled as a linear framebuffer blit samples: the
// rectangle is given in the window's clip space and drawn as a fan from its bottom-right corner,
// which a software rasteriser interpolates exactly as its blit does.
void GLDevice::CopyBackBufferToWindow()
{
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GL_GetDrawableSize(window_, &windowWidth, &windowHeight);
    const int width = static_cast<int>(backBuffer_->GetWidth());
    const int height = static_cast<int>(backBuffer_->GetHeight());
    const ViewRect view = ShowBackBuffer(width, height, windowWidth, windowHeight, keepShape_);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glViewport(0, 0, windowWidth, windowHeight);
    // Only the bars of a letterboxed picture need clearing.
    if (view.x > 0 || view.y > 0 || view.width < windowWidth || view.height < windowHeight)
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (!UseCopyProgram())
        return;
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (clipControl_ != nullptr && clipOrigin_ != GL_LOWER_LEFT)
    {
        clipControl_(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
        clipOrigin_ = GL_LOWER_LEFT;
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, backColour_);
    // Unscaled, every pixel is taken from its own texel.
    const bool unscaled = view.width == width && view.height == height;
    const GLint filter = unscaled ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    // The window counts rows from the bottom: the picture's first row goes to the view's top.
    const auto clipX = [&](int x)
    { return static_cast<float>(x) * 2.0f / static_cast<float>(windowWidth) - 1.0f; };
    const auto clipY = [&](int y)
    { return static_cast<float>(windowHeight - y) * 2.0f / static_cast<float>(windowHeight) - 1.0f; };
    const float left = clipX(view.x);
    const float right = clipX(view.x + view.width);
    const float top = clipY(view.y);
    const float bottom = clipY(view.y + view.height);
    glBegin(GL_TRIANGLE_FAN);
    glTexCoord2f(1, 1);
    glVertex2f(right, bottom);
    glTexCoord2f(1, 0);
    glVertex2f(right, top);
    glTexCoord2f(0, 0);
    glVertex2f(left, top);
    glTexCoord2f(0, 1);
    glVertex2f(left, bottom);
    glEnd();
    glUseProgram(0);
}

} // namespace HV50
