#include "platform/machine_output.h"

#include <cstdio>

namespace eng {
namespace {
bool g_enabled = true;
std::vector<std::string>& Buffer() {
    static std::vector<std::string> b;
    return b;
}
}  // namespace

void MachineOutput::Emit(const JsonValue& object) {
    std::string line = object.Dump(false);
    if (g_enabled) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    Buffer().push_back(std::move(line));
}
void MachineOutput::SetEnabled(bool on) { g_enabled = on; }
const std::vector<std::string>& MachineOutput::Lines() { return Buffer(); }
void MachineOutput::ClearLines() { Buffer().clear(); }

}  // namespace eng
