/*
 * Writes one JSON object per line to standard output, or keeps the lines in a buffer when output
 * is off. MachineOutput takes finished text or a JsonValue; MachineLine builds the text in one
 * shared string, from Begin through the field calls to Emit. Every field goes through Key, which
 * uses first_ to place the commas.
 */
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

void MachineOutput::Emit(const JsonValue& object) { EmitText(object.Dump(false)); }

void MachineOutput::EmitText(std::string_view line) {
    if (!g_enabled) {
        Buffer().emplace_back(line);
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    // Flushed so that a program reading the output gets the line at once.
    std::fflush(stdout);
}
void MachineOutput::SetEnabled(bool on) { g_enabled = on; }
const std::vector<std::string>& MachineOutput::Lines() { return Buffer(); }
void MachineOutput::ClearLines() { Buffer().clear(); }

// ---- MachineLine ----

MachineLine& MachineLine::Begin(std::string_view event) {
    static MachineLine line = [] {
        MachineLine l;
        l.text_.reserve(2048);  // a level's end is about 800 characters
        return l;
    }();
    // assign keeps the string's capacity, so the reserved buffer is used again.
    line.text_.assign("{");
    line.first_ = true;
    return line.String("event", event);
}

void MachineLine::Key(std::string_view key) {
    if (!first_) text_.push_back(',');
    first_ = false;
    text_.push_back('"');
    AppendJsonText(text_, key);
    text_.append("\":");
}

MachineLine& MachineLine::Int(std::string_view key, long long value) {
    Key(key);
    AppendJsonInt(text_, value);
    return *this;
}

MachineLine& MachineLine::Number(std::string_view key, double value) {
    Key(key);
    AppendJsonNumber(text_, value);
    return *this;
}

MachineLine& MachineLine::Bool(std::string_view key, bool value) {
    Key(key);
    text_.append(value ? "true" : "false");
    return *this;
}

MachineLine& MachineLine::String(std::string_view key, std::string_view value) {
    Key(key);
    text_.push_back('"');
    AppendJsonText(text_, value);
    text_.push_back('"');
    return *this;
}

MachineLine& MachineLine::Object(std::string_view key) {
    Key(key);
    text_.push_back('{');
    first_ = true;
    return *this;
}

MachineLine& MachineLine::End() {
    text_.push_back('}');
    // The closed object is itself a member of the outer one, so the next key needs a comma, even
    // after an empty object.
    first_ = false;
    return *this;
}

void MachineLine::Emit() {
    // Closes the brace from Begin, so each Object needs its End before this.
    // Begin("level_end").Int("level", 3) ends as {"event":"level_end","level":3}.
    text_.push_back('}');
    MachineOutput::EmitText(text_);
}

}  // namespace eng
