#include "platform/file_read.h"

#include <sys/stat.h>

#include <cstdio>

namespace eng {
namespace {

template <class Buffer>
bool ReadInto(const std::string& path, Buffer& out) {
    out.clear();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    // Only a regular file has a meaningful size (a directory opens too, on some systems).
    struct stat st {};
    bool ok = fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0;
    if (ok) {
        out.resize(static_cast<size_t>(st.st_size));
        ok = out.empty() || std::fread(out.data(), 1, out.size(), f) == out.size();
    }
    std::fclose(f);
    if (!ok) out.clear();
    return ok;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& out) { return ReadInto(path, out); }
bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& out) { return ReadInto(path, out); }

}  // namespace eng
