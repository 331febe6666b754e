// Machine-readable output: one JSON object per line on standard output (level ends, the exit
// summary). Human messages go to the log instead. Tests can capture the lines.
#pragma once

#include <string>
#include <vector>

#include "platform/json.h"

namespace eng {

class MachineOutput {
public:
    static void Emit(const JsonValue& object);
    static void SetEnabled(bool on);  // off: lines are only kept for capture
    static const std::vector<std::string>& Lines();  // every line emitted in this process
    static void ClearLines();
};

}  // namespace eng
