// Reads a whole file into memory in one call: the size first, then one read into a buffer of
// that size (no byte-by-byte stream iteration, no intermediate string stream). Content files
// (sounds, fonts, models, scenes) are read this way at boot and on scene loads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// False when the file cannot be opened or read; `out` is then empty.
bool ReadWholeFile(const std::string& path, std::string& out);
bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& out);

}  // namespace eng
