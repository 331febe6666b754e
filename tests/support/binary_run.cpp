/*
 * Runs the game binary through the shell and turns what it printed into values a test can check.
 * RunBinary collects standard output from a pipe and standard error from a file. Of the JSON
 * object lines in the output, those with an "event" are events and the last one without it is the
 * store; both readings filter through ObjectLines.
 */
#include "support/binary_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "support/test_paths.h"

namespace fs = std::filesystem;

TestFolder::TestFolder(std::string_view prefix) {
    std::string name(prefix);
    // The process id keeps test processes running side by side out of each other's folders.
    name += "-" + std::to_string(::getpid());
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info()) {
        name += "-";
        name += info->name();
    }
    for (char& c : name)
        if (c == '/') c = '_';  // parameterised tests carry "/" in their names
    path_ = fs::temp_directory_path() / name;
    // A run that ended early may have left a folder of the same name, so it is cleared before use.
    fs::remove_all(path_);
    fs::create_directories(path_);
}

TestFolder::~TestFolder() {
    // The overload with an error code keeps a failed removal from throwing out of a destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

namespace {

template <typename Keep>
std::vector<eng::JsonValue> ObjectLines(const std::string& out, Keep keep) {
    std::vector<eng::JsonValue> found;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        eng::JsonValue v = eng::JsonValue::Parse(line);
        if (v.isObject() && keep(v)) found.push_back(v);
    }
    return found;
}

}  // namespace

std::vector<eng::JsonValue> EventLines(const std::string& out, std::string_view event) {
    return ObjectLines(out, [&](const eng::JsonValue& v) { return v.has("event") && v["event"].asString() == event; });
}

eng::JsonValue StoreLine(const std::string& out) {
    std::vector<eng::JsonValue> all = ObjectLines(out, [](const eng::JsonValue& v) { return !v.has("event"); });
    return all.empty() ? eng::JsonValue() : all.back();
}

std::vector<eng::JsonValue> BinaryRun::Events(std::string_view event) const { return EventLines(out, event); }

eng::JsonValue BinaryRun::Last(std::string_view event) const {
    std::vector<eng::JsonValue> all = Events(event);
    return all.empty() ? eng::JsonValue() : all.back();
}

eng::JsonValue BinaryRun::Store() const { return StoreLine(out); }

BinaryRun RunBinary(const std::string& args, const fs::path& errFile, const std::string& prefix) {
    BinaryRun r;
    const std::string cmd = prefix + TestPaths::Binary() + " " + args + " 2>" + errFile.string();
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    // pclose waits for the command to end, so the error file is complete before it is read below.
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = ReadText(errFile);
    return r;
}

std::string ReadText(const fs::path& file) {
    std::ifstream f(file, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}
