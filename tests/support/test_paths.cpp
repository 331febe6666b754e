/*
 * Turns the build's compile-time definitions into path strings, each built on first call and kept,
 * so the returned references stay valid.
 */
#include "support/test_paths.h"

namespace TestPaths {

const std::string& Binary() {
    static const std::string path = TOLVANE_BINARY;
    return path;
}

const std::string& Assets() {
    static const std::string path = std::string(TOLVANE_SOURCE_DIR) + "/assets";
    return path;
}

const std::string& Sources() {
    static const std::string path = std::string(TOLVANE_SOURCE_DIR) + "/tests";
    return path;
}

}  // namespace TestPaths
