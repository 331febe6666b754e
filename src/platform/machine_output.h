// Machine-readable output: one JSON object per line on standard output (level ends, the exit
// summary). Human messages go to the log instead. Tests can capture the lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/json.h"

namespace eng {

class MachineOutput {
public:
    static void Emit(const JsonValue& object);
    // A line already written as one JSON object.
    static void EmitText(std::string_view line);
    static void SetEnabled(bool on);  // off: lines are not written but kept for capture
    static const std::vector<std::string>& Lines();  // every line kept while off
    static void ClearLines();
};

// A machine line written field by field into a buffer kept for the next line, for lines sent
// while a level runs (its end): once the buffer has grown, a line allocates nothing.
//     MachineLine::Begin("level_end").Int("level", 3).String("scene", name).Emit();
// One line at a time: Begin starts the shared line afresh.
class MachineLine {
public:
    static MachineLine& Begin(std::string_view event);
    MachineLine& Int(std::string_view key, long long value);
    MachineLine& Number(std::string_view key, double value);
    MachineLine& Bool(std::string_view key, bool value);
    MachineLine& String(std::string_view key, std::string_view value);
    MachineLine& Object(std::string_view key);  // opens a member object, up to the matching End
    MachineLine& End();
    void Emit();

private:
    void Key(std::string_view key);
    std::string text_;
    bool first_ = true;
};

}  // namespace eng
