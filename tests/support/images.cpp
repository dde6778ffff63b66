#include "support/images.h"

#include <filesystem>
#include <png.h>

bool TEST_ReadPng(const std::string &path, RgbImage *image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    png.format = PNG_FORMAT_RGB;
    image->width = (int)png.width;
    image->height = (int)png.height;
    image->rgb.assign(PNG_IMAGE_SIZE(png), 0);
    bool ok = png_image_finish_read(&png, nullptr, image->rgb.data(), 0, nullptr) != 0;
    png_image_free(&png);
    return ok;
}

std::string TEST_CompareWithGolden(const std::string &actual_png, const std::string &golden_png) {
    RgbImage actual, golden;
    if (!TEST_ReadPng(actual_png, &actual)) return "cannot read " + actual_png;
    std::string keep = golden_png.substr(0, golden_png.size() - 4) + ".actual.png";
    auto differs = [&](const std::string &why) {
        std::filesystem::copy_file(actual_png, keep,
                                   std::filesystem::copy_options::overwrite_existing);
        return why + "; actual image written to " + keep;
    };
    if (!TEST_ReadPng(golden_png, &golden)) return differs("no golden image " + golden_png);
    if (actual.width != golden.width || actual.height != golden.height)
        return differs("size differs");
    size_t pixels = 0;
    for (size_t i = 0; i < actual.rgb.size(); i += 3)
        if (actual.rgb[i] != golden.rgb[i] || actual.rgb[i + 1] != golden.rgb[i + 1] ||
            actual.rgb[i + 2] != golden.rgb[i + 2])
            pixels++;
    if (pixels) return differs(std::to_string(pixels) + " pixels differ");
    std::filesystem::remove(keep);
    return "";
}
