#include "platform/safe_name.h"

namespace eng {

namespace {
bool IsNameChar(char c, bool first) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') return true;
    return !first && (c == '/' || c == ' ' || c == '-');
}
}  // namespace

bool IsSafeContentName(std::string_view name) {
    if (name.empty() || name.size() > 200) return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (!IsNameChar(name[i], i == 0)) return false;
    // The character set already rules out '.', '\\' and a leading '/'; what is left is the shape
    // of the segments: each must be non-empty (no "a//b", no trailing '/').
    size_t start = 0;
    for (;;) {
        size_t slash = name.find('/', start);
        std::string_view seg = name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (seg.empty() || seg == "..") return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

}  // namespace eng
