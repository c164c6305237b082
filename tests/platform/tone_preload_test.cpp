// Tones in a process that serves a virtual programmer: the umockdev preload
// library is loaded and a test bed is up, as under scripts/run --virtual.
// The preload keeps a small fixed table of the device files a process opens
// and aborts the process when it overflows; these tones go the real way (no
// observer), so nothing on the way to the sound device may fill it.
#include "emulator/testbed.h"
#include "platform/alsa_tone.h"
#include "platform/tone.h"
#include "tests/platform/timing.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace lorvane {
namespace {

namespace fs = std::filesystem;

class ToneUnderTestBed : public ::testing::Test {
protected:
    emu::TestBed bed{"ATmega328P"};
};

// The end of a long session: far more tones than the preload's table has
// places, each a real tone of the machine's own sound set-up.
TEST_F(ToneUnderTestBed, ManyTonesEachTakeTheirTimeAndTheProcessLives) {
    ASSERT_NE(std::getenv("UMOCKDEV_DIR"), nullptr);
    std::vector<long> elapsed;
    for (int i = 0; i < 60; ++i) {
        elapsed.push_back(test::ElapsedMs([] { PlayTone(2489, 20); }));
    }
    for (long ms : elapsed) {
        EXPECT_GE(ms, 20);
        EXPECT_LT(ms, 20 + test::kSlackMs);
    }
    // The programmer is still served after the tones.
    EXPECT_EQ(bed.chipName(), "ATmega328P");
}

// Where ALSA is pointed at a device of the user's own (here one that writes
// the samples to a file), tones reach it under the preload too.
TEST_F(ToneUnderTestBed, ConfiguredDeviceReceivesEveryTone) {
    char pattern[] = "/tmp/lorvane-alsa-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    const fs::path raw = dir / "tone.raw";
    std::ofstream(dir / "asound.conf")
        << "pcm.!default {\n  type file\n  slave.pcm { type null }\n  file \"" << raw.string()
        << "\"\n  format \"raw\"\n}\n";
    setenv("ALSA_CONFIG_PATH", (dir / "asound.conf").c_str(), 1);
    snd_config_update_free_global();

    // The file device starts its file afresh at each tone.
    const std::uintmax_t toneBytes = 10 * detail::kToneSampleRate / 1000 * sizeof(int16_t);
    std::vector<std::uintmax_t> written;
    for (int i = 0; i < 60; ++i) {
        fs::remove(raw);
        PlayTone(1000, 10);
        written.push_back(fs::exists(raw) ? fs::file_size(raw) : 0);
    }

    unsetenv("ALSA_CONFIG_PATH");
    snd_config_update_free_global();
    fs::remove_all(dir);

    EXPECT_EQ(written, std::vector<std::uintmax_t>(60, toneBytes));
}

}  // namespace
}  // namespace lorvane
