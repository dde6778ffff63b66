/*
 * Records the left channel of the tone output as 16-bit samples, up to a frame limit fixed at
 * opening. A regular output gets a header for zero frames first and the real count at closing. One
 * written in place keeps its first header, which announces the limit.
 */
#include "platform/headless/wav_file.h"

#include <cmath>
#include <cstring>

#include "platform/sound.h"

namespace {

void put_le(uint8_t *p, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; i++) p[i] = (uint8_t)(v >> (8 * i));
}

void write_wav_header(WavWriter *wav, uint32_t frames) {
    uint8_t h[44];
    // Two bytes a frame. At WAV_MAX_FRAMES, 2147483629, this is 4294967258, and adding 36 still
    // fits in 32 bits.
    uint32_t data_bytes = frames * 2;
    memcpy(h, "RIFF", 4);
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
    FILE *fh = wav->file.fh;
    fseek(fh, 0, SEEK_SET);
    fwrite(h, 1, sizeof(h), fh);
    fseek(fh, 0, SEEK_END);
}

} // namespace

bool WAV_Open(WavWriter *wav, const char *path, uint32_t max_frames) {
    wav->frames = 0;
    wav->max_frames = max_frames < WAV_MAX_FRAMES ? max_frames : WAV_MAX_FRAMES;
    wav->full = false;
    if (!FS_ReplaceBegin(&wav->file, path)) return false;
    // A stream cannot be rewound to the real length at the end.
    write_wav_header(wav, wav->file.in_place ? wav->max_frames : 0);
    return true;
}

bool WAV_Append(WavWriter *wav, const float *stereo, unsigned frames) {
    if (!wav->file.fh) return false;
    int16_t pcm[256];
    while (frames) {
        // Tested only while frames remain, so filling the file exactly still returns true. With a
        // limit of 300, an append of 400 writes 256, then 44, and drops the last 100.
        if (wav->frames == wav->max_frames) {
            wav->full = true;
            return false;
        }
        unsigned n = frames < 256 ? frames : 256;
        n = n < wav->max_frames - wav->frames ? n : wav->max_frames - wav->frames;
        for (unsigned i = 0; i < n; i++) {
            float s = stereo[2 * i];
            s = s > 1.0f ? 1.0f : s < -1.0f ? -1.0f : s;
            // Full scale maps to 32767 and -32767; the clamp above keeps louder samples from
            // overflowing.
            pcm[i] = (int16_t)lrintf(s * 32767.0f);
        }
        fwrite(pcm, sizeof(int16_t), n, wav->file.fh);
        wav->frames += n;
        stereo += 2 * n;
        frames -= n;
    }
    return true;
}

bool WAV_Close(WavWriter *wav) {
    if (!wav->file.fh) return false;
    if (!wav->file.in_place) write_wav_header(wav, wav->frames);
    return FS_ReplaceCommit(&wav->file);
}
