// The device half of the tone generator, run against an ALSA "default" that
// writes the samples to a file (there is no sound card on the test machines),
// so the generated tone itself can be checked.
#include "platform/alsa_tone.h"
#include "platform/tone.h"
#include "tests/platform/timing.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace lorvane {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Points ALSA's configuration at a file whose "default" PCM records raw
// samples into `tone.raw` and discards them.
class FileSoundDevice : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/lorvane-alsa-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        raw_ = dir_ / "tone.raw";
        std::ofstream(dir_ / "asound.conf")
            << "pcm.!default {\n  type file\n  slave.pcm { type null }\n  file \"" << raw_.string()
            << "\"\n  format \"raw\"\n}\n";
        setenv("ALSA_CONFIG_PATH", (dir_ / "asound.conf").c_str(), 1);
        snd_config_update_free_global();
    }

    void TearDown() override {
        unsetenv("ALSA_CONFIG_PATH");
        snd_config_update_free_global();
        fs::remove_all(dir_);
    }

    std::vector<int16_t> Samples() const {
        std::ifstream in(raw_, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        std::vector<int16_t> samples(bytes.size() / sizeof(int16_t));
        if (!samples.empty())
            std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(int16_t));
        return samples;
    }

    fs::path dir_;
    fs::path raw_;
};

struct SineCase {
    unsigned frequencyHz;
    unsigned durationMs;
};

std::ostream& operator<<(std::ostream& out, const SineCase& c) {
    return out << c.frequencyHz << " Hz for " << c.durationMs << " ms";
}

class GeneratedTone : public FileSoundDevice, public ::testing::WithParamInterface<SineCase> {};

TEST_P(GeneratedTone, IsAFadedSineOfTheAskedFrequencyAndLength) {
    const SineCase c = GetParam();
    ASSERT_TRUE(detail::PlayOnSoundDevice(c.frequencyHz, c.durationMs,
                                          Clock::now() + std::chrono::seconds(5)));
    const std::vector<int16_t> samples = Samples();
    ASSERT_EQ(samples.size(), std::size_t{c.durationMs} * detail::kToneSampleRate / 1000);

    // A sine crosses zero twice per period.
    int crossings = 0;
    int peak = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if ((samples[i - 1] < 0) != (samples[i] < 0)) ++crossings;
        peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    }
    const int expected = static_cast<int>(2 * c.frequencyHz * c.durationMs / 1000);
    EXPECT_NEAR(crossings, expected, 2);
    // Loud enough to hear, far from clipping.
    EXPECT_GT(peak, 8000);
    EXPECT_LT(peak, 12000);
    // Faded in and out: no click at either end.
    EXPECT_LT(std::abs(samples.front()), 100);
    EXPECT_LT(std::abs(samples.back()), 500);
}

INSTANTIATE_TEST_SUITE_P(Tones, GeneratedTone,
                         ::testing::Values(SineCase{2489, 100}, SineCase{2489, 50},
                                           SineCase{440, 250}, SineCase{1000, 7}));

TEST_F(FileSoundDevice, ToneOnAFastDeviceStillTakesItsDuration) {
    // This device swallows the samples at once; the tone must not end early.
    const long elapsed = test::ElapsedMs([] { PlayTone(2489, 150); });
    EXPECT_GE(elapsed, 150);
    EXPECT_LT(elapsed, 150 + test::kSlackMs);
    EXPECT_EQ(Samples().size(), std::size_t{150} * detail::kToneSampleRate / 1000);
}

TEST_F(FileSoundDevice, PassedDeadlineGivesUpWithoutWriting) {
    EXPECT_FALSE(detail::PlayOnSoundDevice(2489, 100, Clock::now() - std::chrono::milliseconds(1)));
    EXPECT_TRUE(Samples().empty());
}

TEST_F(FileSoundDevice, NoDeviceConfiguredReportsFailure) {
    std::ofstream(dir_ / "asound.conf", std::ios::trunc) << "# no default PCM\n";
    snd_config_update_free_global();
    const Clock::time_point start = Clock::now();
    EXPECT_FALSE(detail::PlayOnSoundDevice(2489, 100, start + std::chrono::seconds(5)));
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(test::kSlackMs));
}

}  // namespace
}  // namespace lorvane
