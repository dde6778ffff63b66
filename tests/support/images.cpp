/*
 * Reads and writes 8-bit RGB PNG files with libpng's simplified API and compares a screenshot with
 * its golden image. The comparison decodes both files, checks their sizes and then counts
 * differing pixels over the packed RGB bytes. Its result string is the verdict: empty for a match
 * or a golden update, otherwise the reason. Output files from an earlier mismatch are deleted
 * before a new verdict is reached.
 */
#include "support/images.h"

#include <cstdlib>
#include <filesystem>
#include <png.h>

bool TEST_ReadPng(const std::string &path, RgbImage *image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    // Set between the two libpng calls: the first fills in the file's own format, and this asks
    // the second to convert to three bytes a pixel.
    png.format = PNG_FORMAT_RGB;
    image->width = (int)png.width;
    image->height = (int)png.height;
    // With no background colour given, libpng blends transparent pixels onto what the buffer
    // holds, so the zeros make them blend with black.
    image->rgb.assign(PNG_IMAGE_SIZE(png), 0);
    bool ok = png_image_finish_read(&png, nullptr, image->rgb.data(), 0, nullptr) != 0;
    png_image_free(&png);
    return ok;
}

bool TEST_WritePng(const std::string &path, const RgbImage &image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = (png_uint_32)image.width;
    png.height = (png_uint_32)image.height;
    png.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&png, path.c_str(), 0, image.rgb.data(), 0, nullptr) != 0;
}

namespace {

bool pixel_differs(const RgbImage &a, const RgbImage &b, size_t i) {
    return a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2];
}

// Differing pixels in red over the expected image at a third of its light.
RgbImage difference(const RgbImage &actual, const RgbImage &golden) {
    // Both images must have the same size, since one index runs through both. A matching byte of
    // 200 becomes 66; a differing pixel becomes 255, 0, 0.
    RgbImage diff = golden;
    for (size_t i = 0; i < diff.rgb.size(); i += 3) {
        bool differs = pixel_differs(actual, golden, i);
        for (size_t c = 0; c < 3; c++)
            diff.rgb[i + c] = (uint8_t)(differs ? (c == 0 ? 255 : 0) : golden.rgb[i + c] / 3);
    }
    return diff;
}

bool updating_golden() {
    const char *update = std::getenv("ZUVE_UPDATE_GOLDEN");
    return update && std::string(update) == "1";
}

} // namespace

std::string TEST_CompareWithGolden(const std::string &actual_png, const std::string &golden_png) {
    namespace fs = std::filesystem;
    RgbImage actual, golden;
    // Decoded before anything is removed or copied, so an unreadable screenshot can't replace the
    // golden image.
    if (!TEST_ReadPng(actual_png, &actual)) return "cannot read " + actual_png;
    // Drops the four characters of ".png": "a/menu.png" gives "a/menu", hence "a/menu.actual.png".
    // The golden path must end that way.
    std::string stem = golden_png.substr(0, golden_png.size() - 4);
    std::string keep = stem + ".actual.png", diff_png = stem + ".diff.png";
    fs::remove(keep);
    fs::remove(diff_png);
    if (updating_golden()) {
        fs::copy_file(actual_png, golden_png, fs::copy_options::overwrite_existing);
        return "";
    }
    // Calling this copies the file as well as building the message, so it is called only once a
    // mismatch is certain.
    auto differs = [&](const std::string &why) {
        fs::copy_file(actual_png, keep, fs::copy_options::overwrite_existing);
        return why + "; actual image written to " + keep;
    };
    if (!TEST_ReadPng(golden_png, &golden)) return differs("no golden image " + golden_png);
    if (actual.width != golden.width || actual.height != golden.height)
        return differs("size differs");
    size_t pixels = 0;
    for (size_t i = 0; i < actual.rgb.size(); i += 3) pixels += pixel_differs(actual, golden, i);
    if (pixels == 0) return "";
    std::string why = differs(std::to_string(pixels) + " pixels differ");
    if (TEST_WritePng(diff_png, difference(actual, golden)))
        why += ", difference image written to " + diff_png;
    return why;
}
