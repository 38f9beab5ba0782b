#include "platform/RKSysInputScript.h"

#include <charconv>
#include <fstream>
#include <iterator>

#include "platform/RKSysCodePage.h"

namespace RKSysInputScriptImpl {

constexpr uint64_t kIsMaxTime = uint64_t(1) << 53;

std::string_view IsTrim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::string_view IsNextWord(std::string_view& s)
{
    s = IsTrim(s);
    size_t end = s.find_first_of(" \t");
    std::string_view word = s.substr(0, end);
    s = end == std::string_view::npos ? std::string_view() : s.substr(end);
    return word;
}

bool IsToInt(std::string_view w, int64_t& v)
{
    int base = 10;
    bool negative = false;
    if (!w.empty() && (w[0] == '-' || w[0] == '+')) {
        negative = w[0] == '-';
        w.remove_prefix(1);
    }
    if (w.size() > 2 && w[0] == '0' && (w[1] == 'x' || w[1] == 'X')) {
        base = 16;
        w.remove_prefix(2);
    }
    if (w.empty())
        return false;
    uint64_t u = 0;
    auto [end, err] = std::from_chars(w.data(), w.data() + w.size(), u, base);
    if (err != std::errc() || end != w.data() + w.size() || u > (uint64_t(1) << 62))
        return false;
    v = negative ? -static_cast<int64_t>(u) : static_cast<int64_t>(u);
    return true;
}

bool IsValidUtf8(std::string_view s)
{
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size())
            return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += n;
    }
    return true;
}

} // namespace RKSysInputScriptImpl

using namespace RKSysInputScriptImpl;

bool RKSysInputScript::Parse(std::string_view text, std::vector<RKSysInputEvent>& events, std::string& error)
{
    events.clear();
    if (text.size() > kMaxBytes) {
        error = "input script: too large";
        return false;
    }
    uint64_t last = 0;
    bool quit = false;
    uint32_t lineNumber = 0;
    size_t at = 0;
    auto fail = [&](const char* why) {
        error = "input script line " + std::to_string(lineNumber) + ": " + why;
        events.clear();
        return false;
    };
    while (at <= text.size()) {
        size_t nl = text.find('\n', at);
        std::string_view raw = text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
        at = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++lineNumber;
        std::string_view line = IsTrim(raw);
        if (line.empty() || line.front() == '#')
            continue;
        std::string_view rest = line;
        int64_t time;
        if (!IsToInt(IsNextWord(rest), time) || time < 0 || static_cast<uint64_t>(time) > kIsMaxTime)
            return fail("a time in milliseconds must come first");
        if (static_cast<uint64_t>(time) < last)
            return fail("events must be in time order");
        if (quit)
            return fail("nothing may follow quit");
        last = static_cast<uint64_t>(time);
        std::string_view command = IsNextWord(rest);
        RKSysInputEvent e;
        e.time = last;
        e.line = lineNumber;
        if (command == "char") {
            // The text is the rest of the line after one separator.
            std::string_view t = rest;
            if (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
                t.remove_prefix(1);
            while (!t.empty() && t.back() == '\r')
                t.remove_suffix(1);
            if (t.empty())
                return fail("char needs text");
            e.kind = RKSysInputEvent::Char;
            e.text = IsValidUtf8(t) ? RKSysUtf8ToAnsi(t) : std::string(t);
            events.push_back(std::move(e));
        } else {
            size_t hash = rest.find('#');
            if (hash != std::string_view::npos)
                rest = rest.substr(0, hash);
            std::vector<std::string_view> args;
            for (std::string_view w = IsNextWord(rest); !w.empty(); w = IsNextWord(rest))
                args.push_back(w);
            auto point = [&](size_t i) {
                int64_t x, y;
                if (args.size() != i + 2 || !IsToInt(args[i], x) || !IsToInt(args[i + 1], y) || x < INT32_MIN || x > INT32_MAX ||
                    y < INT32_MIN || y > INT32_MAX)
                    return false;
                e.x = static_cast<int32_t>(x);
                e.y = static_cast<int32_t>(y);
                return true;
            };
            auto button = [&]() {
                if (args.empty())
                    return false;
                if (args[0] == "left")
                    e.button = 0;
                else if (args[0] == "right")
                    e.button = 1;
                else if (args[0] == "middle")
                    e.button = 2;
                else
                    return false;
                return true;
            };
            auto key = [&]() {
                int64_t vk;
                if (args.size() != 1 || !IsToInt(args[0], vk) || vk < 1 || vk > 254)
                    return false;
                e.value = static_cast<int32_t>(vk);
                return true;
            };
            if (command == "move") {
                if (!point(0))
                    return fail("move needs X Y");
                e.kind = RKSysInputEvent::Move;
                events.push_back(e);
            } else if (command == "down" || command == "up" || command == "click" || command == "dblclick") {
                if (!button() || !point(1))
                    return fail("a button event needs left|right X Y");
                if (command == "dblclick" && e.button != 0)
                    return fail("dblclick takes the left button");
                int clicks = command == "dblclick" ? 2 : 1;
                if (command == "down" || command == "up") {
                    e.kind = command == "down" ? RKSysInputEvent::Down : RKSysInputEvent::Up;
                    events.push_back(e);
                } else {
                    for (int c = 0; c < clicks; ++c) {
                        e.kind = RKSysInputEvent::Down;
                        e.time = last + static_cast<uint64_t>(2 * c);
                        events.push_back(e);
                        e.kind = RKSysInputEvent::Up;
                        e.time = last + static_cast<uint64_t>(2 * c + 1);
                        events.push_back(e);
                    }
                    last = e.time;
                }
            } else if (command == "wheel") {
                int64_t n;
                if (args.empty() || !IsToInt(args[0], n) || n < -1000 || n > 1000 || !point(1))
                    return fail("wheel needs N X Y");
                e.kind = RKSysInputEvent::Wheel;
                e.value = static_cast<int32_t>(n);
                events.push_back(e);
            } else if (command == "key" || command == "keydown" || command == "keyup") {
                if (!key())
                    return fail("a key event needs a virtual-key code from 1 to 254");
                if (command != "keyup") {
                    e.kind = RKSysInputEvent::KeyDown;
                    events.push_back(e);
                }
                if (command != "keydown") {
                    e.kind = RKSysInputEvent::KeyUp;
                    events.push_back(e);
                }
            } else if (command == "window") {
                if (!point(0))
                    return fail("window needs X Y");
                e.kind = RKSysInputEvent::WindowMove;
                events.push_back(e);
            } else if (command == "quit") {
                if (!args.empty())
                    return fail("quit takes nothing");
                e.kind = RKSysInputEvent::Quit;
                events.push_back(e);
                quit = true;
            } else {
                return fail("unknown event");
            }
        }
        if (events.size() > kMaxEvents)
            return fail("too many events");
    }
    if (!quit) {
        RKSysInputEvent e;
        e.kind = RKSysInputEvent::Quit;
        e.time = last + 1000;
        events.push_back(e);
    }
    return true;
}

bool RKSysInputScript::Load(const std::string& nativePath, std::vector<RKSysInputEvent>& events, std::string& error)
{
    std::ifstream in(nativePath, std::ios::binary);
    if (!in) {
        error = "input script: cannot open " + nativePath;
        return false;
    }
    std::string text;
    char buffer[65536];
    while (in.read(buffer, sizeof(buffer)) || in.gcount() > 0) {
        text.append(buffer, static_cast<size_t>(in.gcount()));
        if (text.size() > kMaxBytes) {
            error = "input script: too large";
            return false;
        }
    }
    return Parse(text, events, error);
}
