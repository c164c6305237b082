// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/alsa_tone.h"

#include "platform/sine_wave.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace lorvane::detail {

namespace {

using Clock = std::chrono::steady_clock;

// A short device buffer keeps the end of the tone close to the moment the
// last samples were written, so the pause after it starts on time.
constexpr unsigned kLatencyUs = 30000;
constexpr std::size_t kChunkFrames = 1024;

void QuietErrorHandler(const char*, int, const char*, int, const char*, ...) {}

// Without this, opening a device that is not there prints half a screen of
// ALSA diagnostics to stderr on every tone.
void SilenceAlsaErrors() {
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(&QuietErrorHandler); });
}

struct PcmCloser {
    void operator()(snd_pcm_t* pcm) const { snd_pcm_close(pcm); }
};
using Pcm = std::unique_ptr<snd_pcm_t, PcmCloser>;

int MsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

Pcm OpenDefaultDevice() {
    SilenceAlsaErrors();
    snd_pcm_t* raw = nullptr;
    // Non-blocking: a busy device must not hold the caller beyond its deadline.
    if (snd_pcm_open(&raw, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
        return nullptr;
    Pcm pcm(raw);
    if (snd_pcm_set_params(pcm.get(), SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                           kToneSampleRate, 1, kLatencyUs) < 0) {
        return nullptr;
    }
    // Start on the first samples rather than when the buffer is full: a tone
    // shorter than the buffer would otherwise never start.
    snd_pcm_sw_params_t* sw = nullptr;
    if (snd_pcm_sw_params_malloc(&sw) < 0) return nullptr;
    std::unique_ptr<snd_pcm_sw_params_t, void (*)(snd_pcm_sw_params_t*)> swGuard(
        sw, snd_pcm_sw_params_free);
    if (snd_pcm_sw_params_current(pcm.get(), sw) < 0 ||
        snd_pcm_sw_params_set_start_threshold(pcm.get(), sw, 1) < 0 ||
        snd_pcm_sw_params(pcm.get(), sw) < 0) {
        return nullptr;
    }
    return pcm;
}

// Writes every sample of the tone; false on a device failure or the deadline.
bool WriteTone(snd_pcm_t* pcm, SineSource& source, Clock::time_point deadline) {
    std::vector<int16_t> chunk;
    std::size_t offset = 0;
    while (source.Remaining() > 0 || offset < chunk.size()) {
        if (Clock::now() >= deadline) return false;
        if (offset == chunk.size()) {
            source.Fill(chunk, kChunkFrames);
            offset = 0;
        }
        const snd_pcm_sframes_t written =
            snd_pcm_writei(pcm, chunk.data() + offset, chunk.size() - offset);
        if (written == -EAGAIN) {
            snd_pcm_wait(pcm, MsUntil(deadline));
        } else if (written < 0) {
            if (snd_pcm_recover(pcm, static_cast<int>(written), 1) < 0) return false;
        } else {
            offset += static_cast<std::size_t>(written);
        }
    }
    return true;
}

// Waits while the device still holds samples, at most until the deadline.
void WaitPlayedOut(snd_pcm_t* pcm, Clock::time_point deadline) {
    for (;;) {
        snd_pcm_sframes_t delay = 0;
        if (snd_pcm_state(pcm) != SND_PCM_STATE_RUNNING || snd_pcm_delay(pcm, &delay) < 0 ||
            delay <= 0) {
            return;
        }
        const Clock::time_point now = Clock::now();
        if (now >= deadline) return;
        const auto held = std::chrono::microseconds(delay * 1000000LL / kToneSampleRate);
        std::this_thread::sleep_for(
            std::min<Clock::duration>(held + std::chrono::milliseconds(1), deadline - now));
    }
}

}  // namespace

bool PlayOnSoundDevice(unsigned frequencyHz, unsigned durationMs, Clock::time_point deadline) {
    const Pcm pcm = OpenDefaultDevice();
    if (!pcm) return false;
    SineSource source(frequencyHz, kToneSampleRate,
                      static_cast<std::size_t>(durationMs) * kToneSampleRate / 1000);
    const bool written = WriteTone(pcm.get(), source, deadline);
    if (written) WaitPlayedOut(pcm.get(), deadline);
    snd_pcm_drop(pcm.get());
    return written;
}

}  // namespace lorvane::detail
