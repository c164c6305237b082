// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sound_device.h"

#include <windows.h>
#include <mmsystem.h>

namespace lorvane::detail {

// Windows opens no device files to count its outputs; without one the tone
// is silence of its length.
bool SoundDeviceWorthTrying() {
    return waveOutGetNumDevs() > 0;
}

}  // namespace lorvane::detail
