/*
 * Writes PNG images and mono 16-bit WAV files under a sibling name ending in .tmp, then flushes,
 * syncs and renames it over the final name, so a failed write leaves an earlier file there as it
 * was. A WAV starts with a header for zero frames, grows by appends and gets its real length when
 * closed. The WAV writes are not checked one by one: the stream's error flag remembers a failure,
 * and commit reads it.
 */
#include "platform/headless/image_file.h"

#include <cmath>
#include <cstring>
#include <png.h>
#include <unistd.h>

#include "platform/sound.h"

namespace {

// snprintf returns the length it wanted, so a cut name is refused. With 1024 bytes the longest
// path is 1019 characters, leaving room for the suffix and the terminator.
bool make_tmp_name(char *tmp, size_t len, const char *path) {
    return (size_t)snprintf(tmp, len, "%s.tmp", path) < len;
}

// Takes over fh and closes it on success and failure alike. The sync comes before the rename, so
// the final name never points at data still waiting to be written.
bool commit(FILE *fh, const char *tmp, const char *path) {
    bool ok = fflush(fh) == 0 && !ferror(fh) && fsync(fileno(fh)) == 0;
    // fclose stands left of the && so that it runs even after a failed flush.
    ok = fclose(fh) == 0 && ok;
    ok = ok && rename(tmp, path) == 0;
    if (!ok) remove(tmp);
    return ok;
}

void put_le(uint8_t *p, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; i++) p[i] = (uint8_t)(v >> (8 * i));
}

void write_wav_header(WavWriter *wav) {
    uint8_t h[44];
    uint32_t data_bytes = wav->frames * 2;
    memcpy(h, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the samples.
    put_le(h + 4, 36 + data_bytes, 4);
    memcpy(h + 8, "WAVEfmt ", 8);
    put_le(h + 16, 16, 4);
    put_le(h + 20, 1, 2); // PCM
    put_le(h + 22, 1, 2); // mono
    put_le(h + 24, SOUND_SAMPLE_RATE, 4);
    put_le(h + 28, SOUND_SAMPLE_RATE * 2, 4);
    put_le(h + 32, 2, 2);
    put_le(h + 34, 16, 2);
    memcpy(h + 36, "data", 4);
    put_le(h + 40, data_bytes, 4);
    fseek(wav->fh, 0, SEEK_SET);
    fwrite(h, 1, sizeof(h), wav->fh);
    // Back to the end, or the next append would overwrite the samples.
    fseek(wav->fh, 0, SEEK_END);
}

} // namespace

bool IMAGE_WritePng(const char *path, const uint8_t *rgb, int width, int height) {
    char tmp[1024];
    if (!make_tmp_name(tmp, sizeof(tmp), path)) return false;
    FILE *fh = fopen(tmp, "wb");
    if (!fh) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A libpng error in the calls below jumps back here, and the cleanup drops the temporary file.
    // A null info is tested first, so png_jmpbuf never sees a null png.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        fclose(fh);
        remove(tmp);
        return false;
    }
    png_init_io(png, fh);
    png_set_IHDR(png, info, (png_uint_32)width, (png_uint_32)height, 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; y++)
        png_write_row(png, const_cast<png_bytep>(rgb + (size_t)y * (size_t)width * 3));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return commit(fh, tmp, path);
}

bool WAV_Open(WavWriter *wav, const char *path) {
    wav->fh = nullptr;
    wav->frames = 0;
    if ((size_t)snprintf(wav->path, sizeof(wav->path), "%s", path) >= sizeof(wav->path))
        return false;
    if (!make_tmp_name(wav->tmp, sizeof(wav->tmp), path)) return false;
    wav->fh = fopen(wav->tmp, "wb+");
    if (!wav->fh) return false;
    write_wav_header(wav);
    return true;
}

void WAV_Append(WavWriter *wav, const float *stereo, unsigned frames) {
    if (!wav->fh) return;
    int16_t pcm[256];
    while (frames) {
        unsigned n = frames < 256 ? frames : 256;
        for (unsigned i = 0; i < n; i++) {
            float s = stereo[2 * i];
            s = s > 1.0f ? 1.0f : s < -1.0f ? -1.0f : s;
            pcm[i] = (int16_t)lrintf(s * 32767.0f);
        }
        fwrite(pcm, sizeof(int16_t), n, wav->fh);
        wav->frames += n;
        stereo += 2 * n;
        frames -= n;
    }
}

bool WAV_Close(WavWriter *wav) {
    if (!wav->fh) return false;
    write_wav_header(wav);
    bool ok = commit(wav->fh, wav->tmp, wav->path);
    wav->fh = nullptr;
    return ok;
}
