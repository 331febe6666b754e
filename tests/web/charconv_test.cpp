// The browser build's stand-ins for the floating-point std::from_chars and std::to_chars
// (cmake/web/include/charconv), checked against what the standard functions answer natively.
// Built with emscripten and run with node by tools/web/test.sh; prints "N passed, N failed".
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

namespace {

int passed = 0, failed = 0;

void Check(bool ok, const std::string& what) {
    if (ok) {
        ++passed;
    } else {
        ++failed;
        std::printf("FAILED: %s\n", what.c_str());
    }
}

struct ReadCase {
    const char* text;
    std::errc ec;
    size_t used;   // characters read
    double value;  // when ec is errc()
};

// Native from_chars answers, general format.
constexpr ReadCase kReads[] = {
    {"1.5", std::errc(), 3, 1.5},
    {"-0.25", std::errc(), 5, -0.25},
    {"3e2", std::errc(), 3, 300.0},
    {".5", std::errc(), 2, 0.5},
    {"7x", std::errc(), 1, 7.0},
    {"0x10", std::errc(), 1, 0.0},         // no hexadecimal prefix: reads the 0
    {"inf", std::errc(), 3, INFINITY},
    {"+1", std::errc::invalid_argument, 0, 0},
    {" 1", std::errc::invalid_argument, 0, 0},
    {"", std::errc::invalid_argument, 0, 0},
    {"abc", std::errc::invalid_argument, 0, 0},
    {"-", std::errc::invalid_argument, 0, 0},
    {"1e999", std::errc::result_out_of_range, 5, 0},
};

}  // namespace

int main() {
    for (const ReadCase& c : kReads) {
        const char* end = c.text + std::strlen(c.text);
        double d = 42.0;
        auto [ptr, ec] = std::from_chars(c.text, end, d);
        const std::string name = std::string("from_chars(double, \"") + c.text + "\")";
        Check(ec == c.ec, name + " error code");
        if (c.ec != std::errc::invalid_argument) Check(static_cast<size_t>(ptr - c.text) == c.used, name + " length");
        if (c.ec == std::errc()) Check(d == c.value, name + " value");
        else Check(d == 42.0, name + " leaves the value alone");
        float f = 42.0f;
        auto rf = std::from_chars(c.text, end, f, std::chars_format::general);
        Check(rf.ec == c.ec || (c.ec == std::errc() && std::fabs(c.value) > 3.4e38 && !std::isinf(c.value)),
              std::string("from_chars(float, \"") + c.text + "\") error code");
    }
    // A value that fits a double but not a float.
    float f = 1.0f;
    const char big[] = "1e39";
    Check(std::from_chars(big, big + 4, f).ec == std::errc::result_out_of_range && f == 1.0f, "from_chars(float, 1e39)");

    // to_chars writes the shortest text that reads back as the same value.
    struct WriteCase {
        float value;
        const char* text;
    };
    constexpr WriteCase kWrites[] = {{0.1f, "0.1"}, {4.0f, "4"}, {1.5f, "1.5"}, {-2.25f, "-2.25"},
                                     {1e20f, "1e+20"}, {123456.7f, "123456.7"}};
    for (const WriteCase& c : kWrites) {
        char buf[48];
        auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, c.value);
        Check(ec == std::errc() && std::string(buf, ptr) == c.text,
              std::string("to_chars(float) of ") + c.text + " gave " + std::string(buf, ptr));
    }
    char small[2];
    Check(std::to_chars(small, small + 2, 123.5f).ec == std::errc::value_too_large, "to_chars into a short buffer");
    for (float v : {0.3f, 1.0f / 3.0f, 6.7f, 1e-7f, 3.4e38f}) {
        char buf[48];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        float back = 0;
        std::from_chars(buf, r.ptr, back);
        Check(back == v, "to_chars round trip of " + std::string(buf, r.ptr));
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed ? 1 : 0;
}
