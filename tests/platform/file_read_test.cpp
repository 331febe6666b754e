// Reading a whole file: the bytes as they are (binary, empty), and false with nothing read for
// what is not a readable regular file (missing, a folder).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/file_read.h"

namespace fs = std::filesystem;

TEST(ReadWholeFile, GivesTheBytesOfAFileAndNothingForWhatIsNotOne) {
    const fs::path dir = fs::temp_directory_path() / ("tolvane_file_read_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "folder");
    const std::string binary("RIFF\0\x01\xff\n\r\x1a", 10);
    { std::ofstream(dir / "binary.bin", std::ios::binary) << binary; }
    { std::ofstream(dir / "empty.json", std::ios::binary); }
    struct Case {
        const char* name;
        bool ok;
        std::string bytes;
    };
    const Case cases[] = {
        {"binary.bin", true, binary},
        {"empty.json", true, ""},
        {"missing.wav", false, ""},
        {"folder", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = "stale";
        EXPECT_EQ(eng::ReadWholeFile((dir / c.name).string(), text), c.ok);
        EXPECT_EQ(text, c.bytes);
        std::vector<unsigned char> data{1, 2, 3};
        EXPECT_EQ(eng::ReadWholeFile((dir / c.name).string(), data), c.ok);
        EXPECT_EQ(std::string(data.begin(), data.end()), c.bytes);
    }
    fs::remove_all(dir);
}
