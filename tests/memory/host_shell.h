// The shell commands of the HEX fixtures (srec_cat, sed, mkdir) run on the
// build machine's shell.
#pragma once

#include <string>

namespace hextest {

// Runs `command` with /bin/sh; its exit status, 0 on success.
int hostShell(const std::string& command);

// The test's temporary folder as the shell names it, ending in '/'.
std::string hostTempDir();

}  // namespace hextest
