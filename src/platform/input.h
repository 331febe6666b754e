// Input as game code reads it: one pointer (the finger; the mouse on desktop) and debug keys.
//
// Frame phase 1: the loop hands Input::BeginFrame the raw state gathered since the last frame
// from the active source (the window, a scripted timeline, or the bot). During the frame the
// Get* queries answer from that snapshot, so every component sees the same input.
// Pointer positions are in framebuffer pixels with the origin at the bottom left.
// Screen holds the framebuffer size the pointer positions refer to.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace eng {

enum class Key : uint8_t {
    None = 0,
    Space = ' ',
    Escape = 27,
    Return = 13,
    A = 'A', B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0 = '0', Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
};
Key ParseKey(std::string_view name);  // "A", "Space", "Escape", "Return", "0".."9"; Key::None if unknown

// What a source reports for one frame.
struct RawInput {
    Vector2 pointer;           // current position
    bool held = false;         // primary button / finger is down now
    bool pressed = false;      // went down at least once since the last frame
    bool released = false;     // went up at least once since the last frame
    std::bitset<128> keys;     // held keys
    std::bitset<128> keysPressed;
};

struct Screen {
    static inline int width = 540;
    static inline int height = 960;
};

class Input {
public:
    // Phase 1 of a frame.
    static void BeginFrame(const RawInput& raw);
    static void Reset();

    static bool GetMouseButtonDown(int button) { return button == 0 && down_; }
    static bool GetMouseButton(int button) { return button == 0 && held_; }
    static bool GetMouseButtonUp(int button) { return button == 0 && up_; }
    static Vector3 mousePosition() { return {pos_.x, pos_.y, 0.0f}; }
    // Pointer movement since the last frame in pixels ("Mouse X" / "Mouse Y"); 0 for other axes.
    static float GetAxis(std::string_view axis);

    static bool GetKey(Key k) { return keys_.test(static_cast<uint8_t>(k) & 127); }
    static bool GetKeyDown(Key k) { return keysDown_.test(static_cast<uint8_t>(k) & 127); }

    // Only the first touch is seen when off. Desktop has one pointer either way.
    static inline bool multiTouchEnabled = true;

private:
    static inline Vector2 pos_{};
    static inline Vector2 delta_{};
    static inline bool held_ = false, down_ = false, up_ = false;
    static inline std::bitset<128> keys_{}, keysDown_{};
};

// A scripted input timeline, read from a text file. One event per line, times in seconds of
// game time since the start of the run; '#' starts a comment:
//     1.0 down 270 480      finger down at (270, 480)
//     1.2 move 350 480      drag to (350, 480)
//     1.5 up                finger up at its current position
//     2.0 tap 270 480       down and up in the same frame
//     3.0 key D             press key D for one frame
// Positions are in pixels of a 540 x 960 portrait screen, origin bottom left, and are scaled to
// the actual screen size.
class InputScript {
public:
    struct Event {
        double time = 0;
        enum Kind { Down, Move, Up, Tap, KeyPress } kind = Down;
        Vector2 pos;
        Key key = Key::None;
    };
    // Returns false and fills `error` (with the line number) when the file is unreadable or a
    // line does not parse.
    bool LoadFile(const std::string& path, std::string& error);
    bool Parse(std::string_view text, std::string& error);
    // Fills `raw` with the state at game time `now` (events up to now are applied once).
    void Apply(double now, RawInput& raw);
    bool finished() const { return next_ >= events_.size(); }
    const std::vector<Event>& events() const { return events_; }

private:
    std::vector<Event> events_;
    size_t next_ = 0;
    Vector2 pos_{};
    bool held_ = false;
};

}  // namespace eng
