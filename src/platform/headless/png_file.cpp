#include "platform/headless/png_file.h"

#include <png.h>

#include "platform/files.h"

bool IMAGE_WritePng(const char *path, const uint8_t *rgb, int width, int height) {
    ReplaceFile file;
    FILE *fh = FS_ReplaceBegin(&file, path);
    if (!fh) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        FS_ReplaceAbandon(&file);
        return false;
    }
    png_init_io(png, fh);
    // Screenshots are taken by the hundred in a test run: a quick filter and
    // compression level keep each one a few milliseconds. What is compared
    // is the pixels, never the file's bytes.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, (png_uint_32)width, (png_uint_32)height, 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; y++)
        png_write_row(png, const_cast<png_bytep>(rgb + (size_t)y * (size_t)width * 3));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return FS_ReplaceCommit(&file);
}
