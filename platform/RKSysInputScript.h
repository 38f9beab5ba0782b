#pragma once
// Scripted input of headless runs (RK_INPUT=FILE), one event a line in time
// order:
//   TIME_MS move X Y | down left|right X Y | up left|right X Y
//   TIME_MS click left|right X Y   (down, then up 1 ms later)
//   TIME_MS dblclick left X Y      (two clicks, 1 ms apart)
//   TIME_MS wheel N X Y            (N notches, positive away from the user)
//   TIME_MS key VK | keydown VK | keyup VK   (decimal or 0x hex; key: down then up)
//   TIME_MS char TEXT              (the rest of the line, UTF-8, as typed)
//   TIME_MS window X Y             (the main window's client area moved to
//                                   screen X Y)
//   TIME_MS quit                   (close the main window)
// '#' starts a comment (in a char line only at the start of the line). X and
// Y are client coordinates of the main window. Keys make characters only as
// the system's TranslateMessage does for control keys (Return, Escape ...);
// text is typed with char. Buttons may also be "middle". Without quit the run
// ends 1 s after the last event. Errors name the line.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct RKSysInputEvent {
    // End is the backend's own: the run's end a scripted quit did not bring.
    // WindowMove puts the main window's client area at screen (x, y), as
    // the reader dragging it there.
    enum Kind { Move, Down, Up, Wheel, KeyDown, KeyUp, Char, Quit, End, WindowMove };
    uint64_t time = 0;
    Kind kind = Move;
    int32_t button = 0; // 0 left, 1 right, 2 middle
    int32_t x = 0, y = 0;
    int32_t value = 0;  // virtual key, or wheel notches
    std::string text;   // ANSI characters
    uint32_t line = 0;
};

class RKSysInputScript {
public:
    static constexpr size_t kMaxBytes = 16u << 20;
    static constexpr size_t kMaxEvents = 1000000;

    static bool Parse(std::string_view text, std::vector<RKSysInputEvent>& events, std::string& error);
    static bool Load(const std::string& nativePath, std::vector<RKSysInputEvent>& events, std::string& error);
};
