// SPDX-License-Identifier: GPL-3.0-or-later
// The tone on Windows: one buffer played through the waveOut API (winmm),
// which every Windows since 95 has and which Wine maps to the host's sound.
#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/alsa_tone.h"
#include "platform/sine_wave.h"

namespace lorvane::detail {

namespace {

using Clock = std::chrono::steady_clock;

DWORD MsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<DWORD>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

// An open output device that is reset and closed on every way out.
class WaveOut {
public:
    WaveOut() : done_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
        if (done_ == nullptr) return;
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = 1;
        format.nSamplesPerSec = kToneSampleRate;
        format.wBitsPerSample = 16;
        format.nBlockAlign = 2;
        format.nAvgBytesPerSec = kToneSampleRate * 2;
        if (waveOutOpen(&device_, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(done_), 0,
                        CALLBACK_EVENT) != MMSYSERR_NOERROR) {
            device_ = nullptr;
        }
    }
    ~WaveOut() {
        if (device_ != nullptr) {
            waveOutReset(device_);
            if (prepared_) waveOutUnprepareHeader(device_, &header_, sizeof header_);
            waveOutClose(device_);
        }
        if (done_ != nullptr) CloseHandle(done_);
    }
    WaveOut(const WaveOut&) = delete;
    WaveOut& operator=(const WaveOut&) = delete;

    bool Open() const { return device_ != nullptr; }

    // Plays `samples` and waits until the device has played them or the
    // deadline has come; true when every sample was played.
    bool Play(std::vector<int16_t>& samples, Clock::time_point deadline) {
        header_ = WAVEHDR{};
        header_.lpData = reinterpret_cast<LPSTR>(samples.data());
        header_.dwBufferLength = static_cast<DWORD>(samples.size() * sizeof(int16_t));
        if (waveOutPrepareHeader(device_, &header_, sizeof header_) != MMSYSERR_NOERROR)
            return false;
        prepared_ = true;
        // The open itself signals the event once (WOM_OPEN): clear that first.
        ResetEvent(done_);
        if (waveOutWrite(device_, &header_, sizeof header_) != MMSYSERR_NOERROR) return false;
        while ((header_.dwFlags & WHDR_DONE) == 0) {
            if (Clock::now() >= deadline) return false;
            WaitForSingleObject(done_, MsUntil(deadline));
        }
        return true;
    }

private:
    HANDLE done_;
    HWAVEOUT device_ = nullptr;
    WAVEHDR header_{};
    bool prepared_ = false;
};

}  // namespace

bool PlayOnSoundDevice(unsigned frequencyHz, unsigned durationMs, Clock::time_point deadline) {
    WaveOut device;
    if (!device.Open()) return false;
    const std::size_t frames = static_cast<std::size_t>(durationMs) * kToneSampleRate / 1000;
    SineSource source(frequencyHz, kToneSampleRate, frames);
    std::vector<int16_t> samples;
    source.Fill(samples, frames);
    return device.Play(samples, deadline);
}

}  // namespace lorvane::detail
