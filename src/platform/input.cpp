/*
 * Turns raw input into the snapshot that game code queries, and plays scripted input from text.
 * BeginFrame replaces the whole snapshot, so it has to run before the frame's queries.
 * InputScript::Parse checks the events and stores them in time order; Apply then walks them with
 * next_ and fills a RawInput of the same form a window gives.
 */
#include "platform/input.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>

namespace eng {

void Input::BeginFrame(const RawInput& raw) {
    // Taken before pos_ is overwritten, since it is the difference from the last frame's position.
    delta_ = raw.pointer - pos_;
    pos_ = raw.pointer;
    down_ = raw.pressed;
    up_ = raw.released;
    held_ = raw.held;
    // A key tapped between two frames is already gone from keys; adding keysPressed makes GetKey
    // true for that one frame, together with GetKeyDown.
    keys_ = raw.keys | raw.keysPressed;
    keysDown_ = raw.keysPressed;
}

void Input::Reset() {
    pos_ = delta_ = {};
    held_ = down_ = up_ = false;
    keys_.reset();
    keysDown_.reset();
}

float Input::GetAxis(std::string_view axis) {
    if (axis == "Mouse X") return delta_.x;
    if (axis == "Mouse Y") return delta_.y;
    return 0.0f;
}

Key ParseKey(std::string_view n) {
    if (n == "Space") return Key::Space;
    if (n == "Escape") return Key::Escape;
    if (n == "Return") return Key::Return;
    if (n.size() == 1) {
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(n[0])));
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return static_cast<Key>(c);
    }
    return Key::None;
}

bool InputScript::LoadFile(const std::string& path, std::string& error) {
    std::ifstream f(path);
    if (!f) {
        error = path + ": cannot open input script";
        return false;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    if (!Parse(ss.str(), error)) {
        // Parse's message starts with the line number, so the whole reads like "path:3: unknown
        // event 'x'".
        error = path + ":" + error;
        return false;
    }
    return true;
}

bool InputScript::Parse(std::string_view text, std::string& error) {
    events_.clear();
    next_ = 0;
    std::istringstream in{std::string(text)};
    std::string line;
    int lineNo = 0;
    double lastTime = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream ls(line);
        std::string kind;
        Event e;
        // When no time can be read, a line that holds some other word is an error, while one left
        // empty, perhaps by removing its comment, is skipped.
        if (!(ls >> e.time)) {
            std::string rest;
            if (std::istringstream(line) >> rest) {
                error = std::to_string(lineNo) + ": expected a time in seconds";
                return false;
            }
            continue;  // blank line
        }
        if (!(ls >> kind)) {
            error = std::to_string(lineNo) + ": expected an event (down, move, up, tap, key)";
            return false;
        }
        if (kind == "down" || kind == "move" || kind == "tap") {
            e.kind = kind == "down" ? Event::Down : kind == "move" ? Event::Move : Event::Tap;
            if (!(ls >> e.pos.x >> e.pos.y)) {
                error = std::to_string(lineNo) + ": '" + kind + "' needs x and y";
                return false;
            }
        } else if (kind == "up") {
            e.kind = Event::Up;
        } else if (kind == "key") {
            std::string k;
            ls >> k;
            e.kind = Event::KeyPress;
            e.key = ParseKey(k);
            if (e.key == Key::None) {
                error = std::to_string(lineNo) + ": unknown key '" + k + "'";
                return false;
            }
        } else {
            error = std::to_string(lineNo) + ": unknown event '" + kind + "'";
            return false;
        }
        // Equal times are allowed and keep their file order; as lastTime starts at 0, a negative
        // time is refused. Apply relies on this order to stop at the first event still to come.
        if (e.time < lastTime) {
            error = std::to_string(lineNo) + ": times must not go backwards";
            return false;
        }
        lastTime = e.time;
        events_.push_back(e);
    }
    return true;
}

void InputScript::Apply(double now, RawInput& raw) {
    raw.pressed = raw.released = false;
    raw.keysPressed.reset();
    // On a 1080 x 1920 screen both factors are 2, so a script's 270 480 lands at (540, 960).
    const float sx = static_cast<float>(Screen::width) / 540.0f;
    const float sy = static_cast<float>(Screen::height) / 960.0f;
    // The small margin lets an event fire when summed frame times land a hair below its time.
    // Events due together merge into one frame: a down followed by an up sets both flags and
    // leaves held_ false.
    while (next_ < events_.size() && events_[next_].time <= now + 1e-9) {
        const Event& e = events_[next_++];
        Vector2 p{e.pos.x * sx, e.pos.y * sy};
        switch (e.kind) {
            case Event::Down:
                pos_ = p;
                held_ = true;
                raw.pressed = true;
                break;
            case Event::Move: pos_ = p; break;
            case Event::Up:
                held_ = false;
                raw.released = true;
                break;
            case Event::Tap:
                pos_ = p;
                raw.pressed = raw.released = true;
                held_ = false;
                break;
            case Event::KeyPress: raw.keysPressed.set(static_cast<uint8_t>(e.key) & 127); break;
        }
    }
    // pos_ and held_ outlast the call, so a frame without events still reports a drag in progress.
    raw.pointer = pos_;
    raw.held = held_;
}

}  // namespace eng
