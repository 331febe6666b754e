// Safe content names: the check every name that reaches the file system goes through.
//
// Scene names (some arrive from remote settings), resource paths given by game code and prefab
// paths written in content files are turned into files below the asset directory. A name is
// accepted only when it matches [A-Za-z0-9_][A-Za-z0-9_/ -]* with no empty segment ("a//b",
// trailing '/'), no ".." segment, no leading '/', no backslash and at most 200 characters, so a
// name can never point outside assets/. The check itself is pure; the loaders that call it log
// the refusal (see resources.h and content.h). Runs in whatever phase asks; owns nothing.
#pragma once

#include <string_view>

namespace eng {

bool IsSafeContentName(std::string_view name);

}  // namespace eng
