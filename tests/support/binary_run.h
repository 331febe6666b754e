// Running the game binary from a test: a fresh folder per test, the command through the shell,
// and what the run printed (its exit code, standard output and standard error) read back as the
// machine lines the binary writes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json.h"

// A folder of its own for one test, under the temporary folder, named after the process and
// the running test; created empty, removed at the end.
class TestFolder {
public:
    explicit TestFolder(std::string_view prefix);
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

struct BinaryRun {
    int exitCode = -1;  // -1 when the binary could not start or did not exit by itself
    std::string out;
    std::string err;

    // Every JSON object line of standard output whose "event" is `event`, in order.
    std::vector<eng::JsonValue> Events(std::string_view event) const;
    // The last of them, or null.
    eng::JsonValue Last(std::string_view event) const;
    // The progress store printed by --dump-store: the last object line without an "event".
    eng::JsonValue Store() const;
};

// The same readings of any captured standard output.
std::vector<eng::JsonValue> EventLines(const std::string& out, std::string_view event);
eng::JsonValue StoreLine(const std::string& out);

// Runs `prefix + TestPaths::Binary() + " " + args` through the shell, standard error into
// `errFile`; `prefix` can put a command in front of the binary (a user switch, a limit).
BinaryRun RunBinary(const std::string& args, const std::filesystem::path& errFile, const std::string& prefix = "");

// The whole text of a file, or "" when it cannot be read.
std::string ReadText(const std::filesystem::path& file);
