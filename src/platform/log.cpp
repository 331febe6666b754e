/*
 * Sends each message to the capture buffer while a capture runs, and then to the chosen file or,
 * unless quiet, to standard error. All state is static and shared by the whole process.
 */
#include "platform/log.h"

#include <cstdio>
#include <mutex>
#include <unordered_set>

namespace eng {
namespace {
FILE* g_file = nullptr;
bool g_quiet = false;
bool g_capturing = false;
std::vector<std::string>& CaptureBuf() {
    static std::vector<std::string> buf;
    return buf;
}
std::unordered_set<std::string>& OnceSeen() {
    static std::unordered_set<std::string> seen;
    return seen;
}
}  // namespace

void Log::Write(std::string_view message) {
    if (g_capturing) CaptureBuf().emplace_back(message);
    if (g_file) {
        std::fwrite(message.data(), 1, message.size(), g_file);
        std::fputc('\n', g_file);
        // Flushed per line so that messages already written survive a crash of the process.
        std::fflush(g_file);
    } else if (!g_quiet) {
        std::fwrite(message.data(), 1, message.size(), stderr);
        std::fputc('\n', stderr);
    }
}

void Log::Once(std::string_view message) {
    // insert reports whether the text was new; each distinct text stays in the set from then on.
    if (OnceSeen().insert(std::string(message)).second) Write(message);
}

bool Log::SetFile(const std::string& path) {
    if (g_file) std::fclose(g_file);
    g_file = nullptr;
    if (path.empty()) return true;
    // If this fails, g_file stays null and messages go to standard error again.
    g_file = std::fopen(path.c_str(), "a");
    return g_file != nullptr;
}

void Log::SetQuiet(bool quiet) { g_quiet = quiet; }

void Log::BeginCapture() {
    CaptureBuf().clear();
    g_capturing = true;
}

std::vector<std::string> Log::EndCapture() {
    g_capturing = false;
    std::vector<std::string> out;
    out.swap(CaptureBuf());
    return out;
}

bool Log::Captured(std::string_view needle) {
    for (const auto& l : CaptureBuf())
        if (l.find(needle) != std::string::npos) return true;
    return false;
}

}  // namespace eng
