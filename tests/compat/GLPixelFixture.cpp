/*
 * Gives the pixel tests a live OpenGL device and a way to judge what it drew. SetUp builds window,
 * context and device in that order, and TearDown takes them apart in reverse. Between the two, a
 * test draws with the helpers and Read copies a render target through a system-memory surface into
 * a Picture. ExpectPicture compares two pictures and, when pixels differ, encodes both with the
 * small PNG writer, which needs no image library.
 */
#include "tests/compat/GLPixelFixture.h"

#include "compat/D3DSurface.h"
#include "compat/D3DTexture.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace HV50
{

namespace
{

// Works bit by bit without a table: the subtraction turns a set low bit into an all-ones mask, so
// the polynomial is mixed in only then. Inverting on entry and exit lets an earlier result be
// passed as `crc` to continue over more data.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0)
{
    crc = ~crc;
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutBigEndian(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// The length counts the data alone, but the checksum covers type and data, hence the joined copy.
// `type` must have at least four characters.
void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    PutBigEndian(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    PutBigEndian(out, Crc32(typed.data(), typed.size()));
}

// An RGBA PNG with uncompressed deflate blocks: enough for looking at a failed test's picture.
void WritePng(const Picture& picture, const std::string& path)
{
    std::vector<uint8_t> rows;
    for (uint32_t y = 0; y < picture.height; ++y)
    {
        rows.push_back(0);
        for (uint32_t x = 0; x < picture.width; ++x)
        {
            const uint32_t argb = picture.At(x, y);
            // PNG wants red, green, blue, alpha: 0x80112233 goes out as 11 22 33 80.
            for (int shift : {16, 8, 0, 24})
                rows.push_back(static_cast<uint8_t>(argb >> shift));
        }
    }
    std::vector<uint8_t> zlib = {0x78, 0x01};
    // The two sums of Adler-32, taken over the uncompressed rows and stored after the last block.
    uint32_t a = 1;
    uint32_t b = 0;
    for (uint8_t byte : rows)
    {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    // A stored block has a 16-bit length, so 65535 bytes is its limit: 100000 bytes become blocks
    // of 65535 and 34465, the second marked final. The `offset == 0` test still gives one final
    // block when there are no rows.
    for (size_t offset = 0; offset < rows.size() || offset == 0; offset += 65535)
    {
        const size_t length = std::min<size_t>(65535, rows.size() - offset);
        zlib.push_back(offset + length >= rows.size() ? 1 : 0);
        // Length and complement go low byte first, unlike PNG's own numbers: the 780 bytes of a 16
        // by 12 picture give 0C 03 F3 FC.
        zlib.push_back(static_cast<uint8_t>(length));
        zlib.push_back(static_cast<uint8_t>(length >> 8));
        zlib.push_back(static_cast<uint8_t>(~length));
        zlib.push_back(static_cast<uint8_t>(~length >> 8));
        zlib.insert(zlib.end(), rows.begin() + static_cast<long>(offset),
                    rows.begin() + static_cast<long>(offset + length));
    }
    PutBigEndian(zlib, (b << 16) | a);

    std::vector<uint8_t> header;
    PutBigEndian(header, picture.width);
    PutBigEndian(header, picture.height);
    header.insert(header.end(), {8, 6, 0, 0, 0});
    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(file, "IHDR", header);
    PutChunk(file, "IDAT", zlib);
    PutChunk(file, "IEND", {});
    if (FILE* out = std::fopen(path.c_str(), "wb"))
    {
        std::fwrite(file.data(), 1, file.size(), out);
        std::fclose(out);
    }
}

} // namespace

void GLPixelFixture::SetUp()
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_EQ(SDL_GL_LoadLibrary(nullptr), 0) << SDL_GetError();
    // SDL applies these when the window and context are made, so they must be set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, windowAlphaBits);
    window = SDL_CreateWindow("device test", 0, 0, windowWidth, windowHeight,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    context = SDL_GL_CreateContext(window);
    ASSERT_NE(context, nullptr) << SDL_GetError();
    device = GLDevice::Create(window, Width, Height);
    ASSERT_NE(device, nullptr);
}

// Runs even when an ASSERT ended SetUp early, so the pointers may still be null. The device goes
// first, while its context still exists.
void GLPixelFixture::TearDown()
{
    device.reset();
    if (context != nullptr)
        SDL_GL_DeleteContext(context);
    if (window != nullptr)
        SDL_DestroyWindow(window);
    // The OpenGL library stays loaded (and SDL's video up): unloading the driver would make its
    // caches show as leaks.
}

// The checks are EXPECT because ASSERT needs a function returning void. Rows are copied one at a
// time since Pitch, in bytes, may exceed width * 4.
Picture GLPixelFixture::Read(D3DSurface* target)
{
    Picture picture;
    picture.width = target->GetWidth();
    picture.height = target->GetHeight();
    D3DSurface* copy = nullptr;
    EXPECT_EQ(device->CreateOffscreenPlainSurface(picture.width, picture.height, D3DFMT_A8R8G8B8,
                                                  D3DPOOL_SYSTEMMEM, &copy),
              D3D_OK);
    EXPECT_EQ(device->GetRenderTargetData(target, copy), D3D_OK);
    D3DLockedRect locked{};
    EXPECT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (uint32_t y = 0; y < picture.height; ++y)
    {
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch);
        picture.pixels.insert(picture.pixels.end(), row, row + picture.width);
    }
    copy->UnlockRect();
    copy->Release();
    return picture;
}

// Reads whatever is bound as render target 0, so a test that has bound another surface gets that
// one. GetRenderTarget adds a reference, which is released here.
Picture GLPixelFixture::ReadBackBuffer()
{
    D3DSurface* backBuffer = nullptr;
    EXPECT_EQ(device->GetRenderTarget(0, &backBuffer), D3D_OK);
    Picture picture = Read(backBuffer);
    backBuffer->Release();
    return picture;
}

// A rectangle from 0 to 2 becomes -0.5 to 1.5 and so covers the centres 0 and 1, two whole pixels.
// Render states and textures stay as the test set them, but the vertex format is changed.
void GLPixelFixture::FillScreenRect(float left, float top, float right, float bottom, uint32_t colour)
{
    // Pixel edges lie half a pixel before the centres, which sit on integers.
    left -= 0.5f;
    top -= 0.5f;
    right -= 0.5f;
    bottom -= 0.5f;
    const ScreenVertex quad[6] = {
        {left, top, 0.5f, 1, colour, 0, 0},     {right, top, 0.5f, 1, colour, 1, 0},
        {right, bottom, 0.5f, 1, colour, 1, 1}, {left, top, 0.5f, 1, colour, 0, 0},
        {right, bottom, 0.5f, 1, colour, 1, 1}, {left, bottom, 0.5f, 1, colour, 0, 1}};
    ASSERT_EQ(device->SetFVF(ScreenFvf), D3D_OK);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(ScreenVertex)), D3D_OK);
}

// `texels` must hold at least width * height values, row 0 first, and `format` must take 32 bits a
// texel. The caller owns the returned reference.
D3DTexture* GLPixelFixture::MakeTexture(uint32_t width, uint32_t height, D3DFORMAT format,
                                        const std::vector<uint32_t>& texels)
{
    D3DTexture* texture = nullptr;
    EXPECT_EQ(device->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, &texture), D3D_OK);
    D3DLockedRect locked{};
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (uint32_t y = 0; y < height; ++y)
        std::copy(texels.begin() + y * width, texels.begin() + (y + 1) * width,
                  reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch));
    EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
    return texture;
}

// Made for row vectors, so the offsets sit in row 3. With width 16, m[0][0] is 0.125 and m[3][0]
// is -1.0625: x = 0.5 maps to -1 and x = 16.5 to 1. Thus x = 0 lands half a pixel before the left
// edge, the same shift FillScreenRect makes. Neither size may be zero.
D3DMatrix GLPixelFixture::PixelProjection(float width, float height)
{
    // Off-centre orthographic projection over (0.5, height + 0.5) .. (width + 0.5, 0.5), depth 0..1.
    const float left = 0.5f, right = width + 0.5f, bottom = height + 0.5f, top = 0.5f;
    D3DMatrix m{};
    m.m[0][0] = 2.0f / (right - left);
    m.m[1][1] = 2.0f / (top - bottom);
    m.m[2][2] = 1.0f;
    m.m[3][0] = (left + right) / (left - right);
    m.m[3][1] = (top + bottom) / (bottom - top);
    m.m[3][3] = 1.0f;
    return m;
}

// Pictures of different size end the check before any pixel is read, and no files are written.
void GLPixelFixture::ExpectPicture(const Picture& actual, const Picture& expected, int tolerance,
                                   const std::string& name)
{
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);
    int mismatches = 0;
    for (uint32_t y = 0; y < actual.height; ++y)
    {
        for (uint32_t x = 0; x < actual.width; ++x)
        {
            for (int shift = 0; shift < 32; shift += 8)
            {
                const int got = static_cast<int>((actual.At(x, y) >> shift) & 0xFF);
                const int want = static_cast<int>((expected.At(x, y) >> shift) & 0xFF);
                if (std::abs(got - want) > tolerance)
                {
                    if (mismatches++ < 8)
                        ADD_FAILURE() << name << ": pixel (" << x << ", " << y << ") is 0x" << std::hex
                                      << actual.At(x, y) << ", expected 0x" << expected.At(x, y);
                    // One bad channel settles the pixel; going on could spend up to four of the
                    // eight reports on it.
                    break;
                }
            }
        }
    }
    if (mismatches > 0)
    {
        WritePng(actual, name + "_actual.png");
        WritePng(expected, name + "_expected.png");
    }
}

} // namespace HV50
