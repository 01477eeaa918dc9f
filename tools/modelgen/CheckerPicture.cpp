/*
 * Paints the checker into a packed RGB buffer and hands it to libpng row by row; a libpng error
 * jumps back to the setjmp, and the clean-up at the end runs on success and failure alike.
 */
#include "tools/modelgen/CheckerPicture.h"

#include <cstdio>
#include <png.h>
#include <vector>

namespace HV50::TestScenes
{

bool WriteCheckerPng(const std::string& path)
{
    std::vector<png_byte> rows(CheckerSide * CheckerSide * 3);
    // 8 pixels over 4 cells make cells of 2 pixels. Pixel (2, 0) lies in cell (1, 0), whose sum is
    // odd, so it takes the second colour.
    const int cell = CheckerSide / CheckerCells;
    for (int y = 0; y < CheckerSide; ++y)
        for (int x = 0; x < CheckerSide; ++x)
        {
            const std::uint32_t colour = CheckerColours[(x / cell + y / cell) % 2];
            png_byte* pixel = &rows[(y * CheckerSide + x) * 3];
            // The picture has no alpha channel, so the top byte of the colour is dropped.
            pixel[0] = static_cast<png_byte>(colour >> 16);
            pixel[1] = static_cast<png_byte>(colour >> 8);
            pixel[2] = static_cast<png_byte>(colour);
        }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    // A failed png_create_write_struct leaves info null as well, so the one test of info covers
    // both allocations.
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    volatile bool written = false; // set after setjmp, read after a longjmp
    if (info && !setjmp(png_jmpbuf(png)))
    {
        png_init_io(png, file);
        png_set_IHDR(png, info, CheckerSide, CheckerSide, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < CheckerSide; ++y)
            png_write_row(png, &rows[y * CheckerSide * 3]);
        png_write_end(png, nullptr);
        written = true;
    }
    png_destroy_write_struct(&png, &info);
    // fclose comes first in the condition so that the file is closed even when nothing was
    // written; it also reports a failed flush.
    return std::fclose(file) == 0 && written;
}

} // namespace HV50::TestScenes
