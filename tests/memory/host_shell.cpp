/*
 * Runs commands through std::system and takes the temporary folder from gtest unchanged.
 */
#include "host_shell.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace hextest {

int hostShell(const std::string& command) {
    return std::system(command.c_str());
}

std::string hostTempDir() {
    return testing::TempDir();
}

}  // namespace hextest
