// SPDX-License-Identifier: GPL-3.0-or-later
// The sound-device half of the tone generator: plays one sine on ALSA's
// "default" PCM (alsa_tone.cpp), or through waveOut on Windows
// (wave_out_tone_win.cpp).
#pragma once

#include <chrono>

namespace lorvane::detail {

// The sample rate the tone is generated at; frequencies from half of it up are
// not representable and are not sent to the device.
constexpr unsigned kToneSampleRate = 48000;

// Plays `frequencyHz` for `durationMs` on ALSA "default" and waits until the
// device has played it, giving up at `deadline`. Returns false when no device
// could be opened or set up, or it failed on the way; the caller then makes up
// the remaining time in silence. ALSA's error printer is silenced first.
bool PlayOnSoundDevice(unsigned frequencyHz, unsigned durationMs,
                       std::chrono::steady_clock::time_point deadline);

}  // namespace lorvane::detail
