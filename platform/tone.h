// SPDX-License-Identifier: GPL-3.0-or-later
// Audible signals. A tone is a sine wave of the given frequency played on the
// sound device for the given time. Where there is no sound device (or it
// fails), the tone takes its duration in silence, so a pattern of tones and
// pauses keeps its rhythm either way.
#pragma once

#include <functional>

namespace lorvane {

// Plays `frequencyHz` for `durationMs` on ALSA's "default" device, if there is
// one to play on (see platform/sound_device.h), and returns when the tone has
// ended: never before `durationMs` has passed, and at most a
// short grace period (kToneGraceMs) after it, whatever the device does. A
// frequency of 0, or one the device cannot represent, is silence of that
// length. Safe to call from any thread; never throws.
// With a tone observer installed, the tone is handed to the observer instead
// and PlayTone returns at once without touching the device.
void PlayTone(unsigned frequencyHz, unsigned durationMs);

// How long PlayTone may run past the end of its tone while a sound device
// winds down before it gives up on the device.
constexpr unsigned kToneGraceMs = 60;

using ToneObserver = std::function<void(unsigned frequencyHz, unsigned durationMs)>;

// Installs `observer` (an empty function removes it) and returns the one it
// replaces. The observer runs on the calling thread under the platform's tone
// lock: it must not call PlayTone or SetToneObserver itself.
ToneObserver SetToneObserver(ToneObserver observer);

}  // namespace lorvane
