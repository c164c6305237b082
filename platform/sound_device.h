// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a tone is worth handing to ALSA at all.
//
// Opening ALSA's "default" with the stock configuration first probes every
// card slot, opening /dev/snd/controlC0..31 (and /dev/aloadC0..31) whether
// they exist or not. Under the umockdev preload (the virtual programmer)
// each failed open of a /dev file takes a place in the preload's fixed
// table of open device files that is never given back, so the first probe
// on a machine without sound cards aborts the process. Without a playback
// device ALSA has nothing to play on anyway, so then it is not asked.
#pragma once

#include <string>

namespace lorvane::detail {

// Whether `dir` (a /dev/snd) holds an ALSA playback PCM node, pcmC<card>D<device>p.
bool HasPlaybackNode(const std::string& dir);

// Whether ALSA is asked to play a tone: when /dev/snd holds a playback node
// (looked up once per process), or when ALSA_CONFIG_PATH points ALSA at a
// configuration of its own, which may name a device that needs no card.
bool SoundDeviceWorthTrying();

}  // namespace lorvane::detail
