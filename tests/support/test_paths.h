// Where a test finds the build's game binary and the repository's folders. The paths are
// compiled into test_paths.cpp only, so the other test objects are the same in every clone.
#pragma once

#include <string>

namespace TestPaths {

const std::string& Binary();   // the game binary of this build
const std::string& Assets();   // the repository's assets/ folder
const std::string& Sources();  // the repository's tests/ folder (fixtures live there)

}  // namespace TestPaths
