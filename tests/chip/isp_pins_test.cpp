#include "chip/isp_pins.h"

#include <gtest/gtest.h>

namespace lorvane {
namespace {

// The datasheets' "Serial Programming Pin Mapping": PE0/PE1 on these, the SPI
// pins on every other ISP AVR (the ATmega1281/2561 and ATmega2560 included).
TEST(IspPins, TheChipsThatTakeTheirDataOnPortE) {
    for (const char* chip : {"ATmega64", "ATmega64A", "ATmega128", "ATmega128A", "AT90CAN32",
                             "AT90CAN64", "AT90CAN128"})
        EXPECT_TRUE(ispDataOnPortE(chip)) << chip;
    for (const char* chip : {"ATmega8", "ATmega328P", "ATmega1281", "ATmega2561", "ATmega2560",
                             "ATmega1280", "ATmega640", "ATmega1284P", "AT90USB1286",
                             "ATmega128RFA1", "ATmega1284", "atmega128", ""})
        EXPECT_FALSE(ispDataOnPortE(chip)) << chip;
}

}  // namespace
}  // namespace lorvane
