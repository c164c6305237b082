// The shipped device file, whole or cut down to one chip: that chip's <IC>
// element as the file has it, under a <type> of the same name.
#pragma once

#include <string>
#include <vector>

std::string ShippedDeviceFile();
std::string SingleChipDocument(const std::string& chip);
// Chips of the shipped file that have an ATDF file, in file order.
std::vector<std::string> ShippedChipsWithAtdf();
// Of those, the first chip of each fuse description: a later chip whose <IC>
// fuse content (its bit names, defaults and <FUSE> elements) and whose ATDF
// fuse and lock modules are both those of an earlier chip would walk the
// same tree against the same facts.
std::vector<std::string> ShippedChipsWithDistinctFuses();
std::string AtdfPath(const std::string& chip);
