/*
 * Plays tones on the default output device, with PortAudio calling back for samples. AUDIO_Init
 * picks the device and fills the parameters with which AUDIO_Start opens a new stream; until it
 * has succeeded, the other calls do nothing. A failed start shuts the library down, so later
 * starts return false until AUDIO_Init runs again.
 */
#include "platform/fltk/audio.h"

#include <fcntl.h>
#include <portaudio.h>
#include <unistd.h>

#include "platform/sound.h"

namespace {

PaStreamParameters output_parameters;
PaStream *stream;
bool initialised;

// The audio library and its back ends report missing devices on standard
// error; a transmitter without a sound card runs silently.
class QuietStderr {
public:
    // Redirects the descriptor itself, which also catches output from C libraries; anything else
    // the process writes there meanwhile is lost too.
    QuietStderr() : saved_(dup(STDERR_FILENO)) {
        int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null_fd >= 0) {
            dup2(null_fd, STDERR_FILENO);
            close(null_fd);
        }
    }
    ~QuietStderr() {
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
    }

private:
    int saved_;
};

int callback(const void *, void *output, unsigned long frames, const PaStreamCallbackTimeInfo *,
             PaStreamCallbackFlags, void *) {
    return SOUND_Fill(static_cast<float *>(output), frames) ? paComplete : paContinue;
}

void close_stream() {
    if (!stream) return;
    Pa_StopStream(stream);
    Pa_CloseStream(stream);
    stream = nullptr;
}

} // namespace

bool AUDIO_Init() {
    QuietStderr quiet;
    if (Pa_Initialize() != paNoError) {
        Pa_Terminate();
        return false;
    }
    PaDeviceIndex device = Pa_GetDefaultOutputDevice();
    const PaDeviceInfo *info = device == paNoDevice ? nullptr : Pa_GetDeviceInfo(device);
    if (!info) {
        Pa_Terminate();
        return false;
    }
    output_parameters = {};
    output_parameters.device = device;
    output_parameters.channelCount = 2;
    output_parameters.sampleFormat = paFloat32;
    output_parameters.suggestedLatency = info->defaultLowOutputLatency;
    output_parameters.hostApiSpecificStreamInfo = nullptr;
    initialised = true;
    return true;
}

bool AUDIO_Start() {
    if (!initialised) return false;
    QuietStderr quiet;
    // A stream that ended through paComplete must be stopped before it can start again, so the old
    // one is closed and a new one opened.
    close_stream();
    if (Pa_OpenStream(&stream, nullptr, &output_parameters, SOUND_SAMPLE_RATE,
                      SOUND_FRAMES_PER_BUFFER, paClipOff, callback, nullptr) != paNoError) {
        // Cleared so that AUDIO_Shutdown does not close a stream that never opened.
        stream = nullptr;
        AUDIO_Shutdown();
        return false;
    }
    if (Pa_StartStream(stream) != paNoError) {
        AUDIO_Shutdown();
        return false;
    }
    return true;
}

void AUDIO_Stop() {
    if (stream) Pa_StopStream(stream);
}

void AUDIO_Shutdown() {
    if (!initialised) return;
    // Called from AUDIO_Start this nests: the inner object restores /dev/null, the outer one the
    // real standard error.
    QuietStderr quiet;
    close_stream();
    Pa_Terminate();
    initialised = false;
}
