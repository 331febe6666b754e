// Plain log messages for people: one line per message, to standard error or to a file chosen
// with Log::SetFile. Game code logs what happens ("AdManagerFound", "kilit"); the log has no
// levels and never changes behaviour. Machine-readable output (JSON lines) does not go here.
//
// Log::Capture lets tests read what was logged.
#pragma once

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Log {
public:
    static void Write(std::string_view message);
    // Writes the message only the first time this exact text is seen in this process.
    static void Once(std::string_view message);

    template <class... Args>
    static void Info(const Args&... args) {
        std::ostringstream s;
        (s << ... << args);
        Write(s.str());
    }

    // Routes messages to `path` (appended) instead of standard error; empty restores stderr.
    static bool SetFile(const std::string& path);
    static void SetQuiet(bool quiet);

    // Test support: while a capture is active every message is also appended to it.
    static void BeginCapture();
    static std::vector<std::string> EndCapture();
    static bool Captured(std::string_view needle);  // true when an active capture holds a line containing needle
};

}  // namespace eng
