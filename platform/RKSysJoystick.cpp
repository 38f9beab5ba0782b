#include "platform/RKSysJoystick.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>

#include "platform/RKSysClock.h"
#include "platform/RKSysDisplayBackend.h"
#include "platform/RKSysEnvironment.h"

bool RKSysJoystickId::IsZero() const
{
    return std::all_of(std::begin(bytes), std::end(bytes), [](uint8_t b) { return b == 0; });
}

bool RKSysJoystickId::operator==(const RKSysJoystickId& other) const
{
    return std::memcmp(bytes, other.bytes, sizeof bytes) == 0;
}

uint32_t RKSysJoystickHatToPov(uint8_t hat)
{
    switch (hat & 0x0F) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return 0xFFFFFFFFu; // centred, or opposite directions at once
    }
}

int32_t RKSysJoystickScaleAxis(int32_t value, int32_t minimum, int32_t maximum, int32_t deadZone, int32_t saturation)
{
    value = std::clamp(value, -32768, 32767);
    const double unit = value < 0 ? double(value) / 32768.0 : double(value) / 32767.0;
    const double travel = std::fabs(unit) * 10000.0;
    double part;
    if (travel < deadZone)
        part = 0.0;
    else if (travel >= saturation)
        part = 1.0;
    else
        part = (travel - deadZone) / double(saturation - deadZone);
    const double centre = (double(minimum) + double(maximum)) / 2.0;
    const double half = (double(maximum) - double(minimum)) / 2.0;
    const double out = std::round(centre + (unit < 0 ? -part : part) * half);
    return int32_t(std::clamp(out, double(INT32_MIN), double(INT32_MAX)));
}

namespace RKSysJoystickImpl {

constexpr uint64_t kMaxTime = uint64_t(1) << 53;

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::string_view NextWord(std::string_view& s)
{
    s = Trim(s);
    const size_t end = s.find_first_of(" \t");
    std::string_view word = s.substr(0, end);
    s = end == std::string_view::npos ? std::string_view() : s.substr(end);
    return word;
}

bool ToInt(std::string_view w, int64_t low, int64_t high, int64_t& v)
{
    bool negative = false;
    if (!w.empty() && (w[0] == '-' || w[0] == '+')) {
        negative = w[0] == '-';
        w.remove_prefix(1);
    }
    if (w.empty())
        return false;
    uint64_t u = 0;
    auto [end, err] = std::from_chars(w.data(), w.data() + w.size(), u);
    if (err != std::errc() || end != w.data() + w.size() || u > (uint64_t(1) << 62))
        return false;
    v = negative ? -int64_t(u) : int64_t(u);
    return v >= low && v <= high;
}

bool HatByName(std::string_view w, int32_t& hat)
{
    static const struct {
        const char* name;
        int32_t bits;
    } kHats[] = {{"centered", SDL_HAT_CENTERED}, {"up", SDL_HAT_UP},       {"rightup", SDL_HAT_RIGHTUP},
                 {"right", SDL_HAT_RIGHT},       {"rightdown", SDL_HAT_RIGHTDOWN}, {"down", SDL_HAT_DOWN},
                 {"leftdown", SDL_HAT_LEFTDOWN}, {"left", SDL_HAT_LEFT},   {"leftup", SDL_HAT_LEFTUP}};
    for (const auto& h : kHats)
        if (w == h.name) {
            hat = h.bits;
            return true;
        }
    return false;
}

// ---- headless controllers ----

struct LiveDevice {
    int32_t axes[5] = {};
    uint8_t hat = SDL_HAT_CENTERED;
    uint8_t buttons[128] = {};
    int64_t lostReads = 0;
    bool unplugged = false;
};

struct HeadlessWorld {
    std::mutex lock;
    bool loaded = false; // RK_JOYSTICK read, or a script set by a test
    std::shared_ptr<const RKSysJoystickScript> script;
    std::vector<LiveDevice> live;
    size_t next = 0;
    uint64_t lastTime = 0;

    void Reset(std::shared_ptr<const RKSysJoystickScript> s)
    {
        script = std::move(s);
        live.assign(script ? script->devices.size() : 0, LiveDevice{});
        next = 0;
        lastTime = 0;
        loaded = true;
    }
    void LoadFromEnvironment()
    {
        if (loaded)
            return;
        loaded = true;
        std::string path;
        if (!RKSysGetEnvironmentVariable("RK_JOYSTICK", path) || path.empty())
            return;
        std::ifstream in(path, std::ios::binary);
        std::string text;
        if (in)
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        auto parsed = std::make_shared<RKSysJoystickScript>();
        std::string error;
        if (!in || text.size() > RKSysJoystickScript::kMaxBytes)
            error = "RK_JOYSTICK: cannot read " + path;
        else if (!RKSysJoystickScript::Parse(text, *parsed, error))
            error = "RK_JOYSTICK: " + error;
        if (!error.empty()) {
            // As a bad input script does: the run would not be the one asked for.
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(2);
        }
        Reset(parsed);
    }
    // Applies the events the clock has reached.
    void Advance()
    {
        if (!script)
            return;
        const uint64_t now = RKSysGetTickCount64();
        lastTime = now;
        while (next < script->events.size() && script->events[next].time <= now) {
            const RKSysJoystickScript::Event& e = script->events[next++];
            LiveDevice& d = live[size_t(e.device)];
            switch (e.kind) {
            case RKSysJoystickScript::Event::Axis: d.axes[e.index] = e.value; break;
            case RKSysJoystickScript::Event::Hat: d.hat = uint8_t(e.value); break;
            case RKSysJoystickScript::Event::Down: d.buttons[e.index] = 1; break;
            case RKSysJoystickScript::Event::Up: d.buttons[e.index] = 0; break;
            case RKSysJoystickScript::Event::Lost: d.lostReads += e.value; break;
            case RKSysJoystickScript::Event::Unplug: d.unplugged = true; break;
            case RKSysJoystickScript::Event::Plug: d.unplugged = false; break;
            }
        }
    }
};

HeadlessWorld& World()
{
    static HeadlessWorld world;
    return world;
}

std::atomic<bool> g_available{true};
std::atomic<bool> g_sdlStarted{false};

bool IsHeadless()
{
    return RKSysGetDisplayBackend().IsHeadless();
}

RKSysJoystickId HeadlessId(size_t index)
{
    RKSysJoystickId id;
    std::memcpy(id.bytes, "RKHJ", 4);
    id.bytes[15] = uint8_t(index + 1);
    return id;
}

// Range, dead zone and saturation as the device layer sets them.
struct AxisConfig {
    int32_t minimum = -32768, maximum = 32767, deadZone = 0, saturation = 10000;
    int32_t Scale(int32_t v) const { return RKSysJoystickScaleAxis(v, minimum, maximum, deadZone, saturation); }
};

// What the headless and the SDL devices share: the axis configuration, the
// acquired flag and the button names.
class DeviceBase : public RKSysJoystickDevice {
public:
    explicit DeviceBase(RKSysJoystickInfo info) : m_info(std::move(info)) {}
    void SetRange(int32_t minimum, int32_t maximum) override
    {
        m_axes.minimum = minimum;
        m_axes.maximum = maximum;
    }
    void SetDeadZone(int32_t deadZone) override { m_axes.deadZone = deadZone; }
    void SetSaturation(int32_t saturation) override { m_axes.saturation = saturation; }
    void Unacquire() override { m_acquired = false; }
    const RKSysJoystickInfo& GetInfo() const override { return m_info; }
    bool GetButtonName(int32_t index, std::string& name) override
    {
        if (index < 0 || index >= m_info.buttons)
            return false;
        name = "Button " + std::to_string(index + 1);
        return true;
    }

protected:
    RKSysJoystickInfo m_info;
    AxisConfig m_axes;
    bool m_acquired = false;
};

class HeadlessDevice : public DeviceBase {
public:
    HeadlessDevice(size_t index, RKSysJoystickInfo info) : DeviceBase(std::move(info)), m_index(index) {}
    bool Acquire() override
    {
        HeadlessWorld& w = World();
        std::lock_guard<std::mutex> hold(w.lock);
        w.Advance();
        LiveDevice* d = Live(w);
        m_acquired = d && !d->unplugged;
        return m_acquired;
    }
    void Poll() override {}
    RKSysJoystickResult GetState(RKSysJoystickRawState& state) override
    {
        HeadlessWorld& w = World();
        std::lock_guard<std::mutex> hold(w.lock);
        w.Advance();
        LiveDevice* d = Live(w);
        if (!d)
            return RKSysJoystickResult::Failed;
        if (!m_acquired)
            return RKSysJoystickResult::NotAcquired;
        if (d->unplugged || d->lostReads > 0) {
            if (d->lostReads > 0)
                --d->lostReads;
            m_acquired = false;
            return RKSysJoystickResult::InputLost;
        }
        state.x = m_axes.Scale(d->axes[0]);
        state.y = m_axes.Scale(d->axes[1]);
        state.rz = m_axes.Scale(d->axes[2]);
        state.sliders[0] = m_axes.Scale(d->axes[3]);
        state.sliders[1] = m_axes.Scale(d->axes[4]);
        state.pov[0] = RKSysJoystickHatToPov(d->hat);
        state.pov[1] = state.pov[2] = state.pov[3] = 0xFFFFFFFFu;
        const int32_t count = std::min<int32_t>(m_info.buttons, 128);
        for (int32_t i = 0; i < 128; ++i)
            state.buttons[i] = i < count && d->buttons[i] ? 0x80 : 0;
        return RKSysJoystickResult::Ok;
    }

private:
    LiveDevice* Live(HeadlessWorld& w)
    {
        // A script set since the device was opened has other controllers.
        if (!w.script || m_index >= w.live.size() || !(HeadlessId(m_index) == m_info.instance))
            return nullptr;
        return &w.live[m_index];
    }

    size_t m_index;
};

std::vector<RKSysJoystickInfo> HeadlessList()
{
    HeadlessWorld& w = World();
    std::lock_guard<std::mutex> hold(w.lock);
    w.LoadFromEnvironment();
    std::vector<RKSysJoystickInfo> list;
    if (!w.script)
        return list;
    for (size_t i = 0; i < w.script->devices.size(); ++i) {
        RKSysJoystickInfo info;
        info.instance = HeadlessId(i);
        info.name = w.script->devices[i].name;
        info.buttons = w.script->devices[i].buttons;
        list.push_back(info);
    }
    return list;
}

// ---- SDL controllers ----

RKSysJoystickId SdlId(int index)
{
    RKSysJoystickId id;
    const SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(index);
    static_assert(sizeof guid.data == sizeof id.bytes);
    std::memcpy(id.bytes, guid.data, sizeof id.bytes);
    // Two controllers of one model share the model's id: the instance makes
    // each one's own.
    const uint32_t instance = uint32_t(SDL_JoystickGetDeviceInstanceID(index));
    for (int i = 0; i < 4; ++i)
        id.bytes[12 + i] ^= uint8_t(instance >> (8 * i));
    if (id.IsZero())
        id.bytes[0] = 1;
    return id;
}

class SdlDevice : public DeviceBase {
public:
    SdlDevice(SDL_Joystick* joystick, RKSysJoystickInfo info) : DeviceBase(std::move(info)), m_joystick(joystick) {}
    ~SdlDevice() override { SDL_JoystickClose(m_joystick); }
    bool Acquire() override
    {
        m_acquired = SDL_JoystickGetAttached(m_joystick) == SDL_TRUE;
        return m_acquired;
    }
    void Poll() override { SDL_JoystickUpdate(); }
    RKSysJoystickResult GetState(RKSysJoystickRawState& state) override
    {
        if (!m_acquired)
            return RKSysJoystickResult::NotAcquired;
        if (SDL_JoystickGetAttached(m_joystick) != SDL_TRUE) {
            m_acquired = false;
            return RKSysJoystickResult::InputLost;
        }
        const int axes = SDL_JoystickNumAxes(m_joystick);
        auto axis = [&](int i) { return i < axes ? m_axes.Scale(SDL_JoystickGetAxis(m_joystick, i)) : 0; };
        state.x = axis(0);
        state.y = axis(1);
        state.rz = axis(2);
        state.sliders[0] = axis(3);
        state.sliders[1] = axis(4);
        const int hats = SDL_JoystickNumHats(m_joystick);
        for (int i = 0; i < 4; ++i)
            state.pov[i] = i < hats ? RKSysJoystickHatToPov(SDL_JoystickGetHat(m_joystick, i)) : 0xFFFFFFFFu;
        const int buttons = std::min(SDL_JoystickNumButtons(m_joystick), 128);
        for (int i = 0; i < 128; ++i)
            state.buttons[i] = i < buttons && SDL_JoystickGetButton(m_joystick, i) ? 0x80 : 0;
        return RKSysJoystickResult::Ok;
    }

private:
    SDL_Joystick* m_joystick;
};

RKSysJoystickInfo SdlInfo(int index)
{
    RKSysJoystickInfo info;
    info.instance = SdlId(index);
    const char* name = SDL_JoystickNameForIndex(index);
    info.name = name ? name : "";
    return info;
}

} // namespace RKSysJoystickImpl

using namespace RKSysJoystickImpl;

bool RKSysJoystickScript::Parse(std::string_view text, RKSysJoystickScript& script, std::string& error)
{
    script = RKSysJoystickScript();
    if (text.size() > kMaxBytes) {
        error = "the script is too long";
        return false;
    }
    uint32_t lineNumber = 0;
    uint64_t last = 0;
    auto fail = [&](const char* what) {
        error = "line " + std::to_string(lineNumber) + ": " + what;
        return false;
    };
    while (!text.empty()) {
        ++lineNumber;
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (const size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        std::string_view rest = line;
        std::string_view first = NextWord(rest);
        if (first.empty())
            continue;
        int64_t v = 0;
        if (first == "device") {
            if (int32_t(script.devices.size()) >= kMaxDevices)
                return fail("too many devices");
            if (!ToInt(NextWord(rest), 0, 128, v))
                return fail("device needs a button count from 0 to 128");
            Device d;
            d.buttons = int32_t(v);
            d.name = std::string(Trim(rest));
            script.devices.push_back(d);
            continue;
        }
        if (!ToInt(first, 0, int64_t(kMaxTime), v))
            return fail("expected a time or device");
        Event e;
        e.time = uint64_t(v);
        if (e.time < last)
            return fail("events must be in time order");
        last = e.time;
        if (script.devices.empty())
            script.devices.push_back(Device{"Joystick", 12});
        e.device = int32_t(script.devices.size()) - 1;
        const std::string_view kind = NextWord(rest);
        if (kind == "axis") {
            e.kind = Event::Axis;
            if (!ToInt(NextWord(rest), 0, 4, v))
                return fail("axis needs an axis from 0 to 4");
            e.index = int32_t(v);
            if (!ToInt(NextWord(rest), -32768, 32767, v))
                return fail("axis needs a value from -32768 to 32767");
            e.value = int32_t(v);
        } else if (kind == "hat") {
            e.kind = Event::Hat;
            if (!HatByName(NextWord(rest), e.value))
                return fail("unknown hat direction");
        } else if (kind == "down" || kind == "up") {
            e.kind = kind == "down" ? Event::Down : Event::Up;
            if (!ToInt(NextWord(rest), 0, 127, v))
                return fail("a button from 0 to 127");
            e.index = int32_t(v);
        } else if (kind == "lost") {
            e.kind = Event::Lost;
            if (!ToInt(NextWord(rest), 0, 1000000, v))
                return fail("lost needs a count");
            e.value = int32_t(v);
        } else if (kind == "unplug" || kind == "plug") {
            e.kind = kind == "unplug" ? Event::Unplug : Event::Plug;
        } else {
            return fail("unknown event");
        }
        if (!Trim(rest).empty())
            return fail("unexpected text after the event");
        script.events.push_back(e);
    }
    return true;
}

void RKSysSetJoystickScript(std::shared_ptr<const RKSysJoystickScript> script)
{
    HeadlessWorld& w = World();
    std::lock_guard<std::mutex> hold(w.lock);
    w.Reset(std::move(script));
}

void RKSysSetJoystickLayerAvailable(bool available)
{
    g_available.store(available);
}

bool RKSysJoystickStart()
{
    if (!g_available.load())
        return false;
    if (IsHeadless())
        return true;
    if (g_sdlStarted.load())
        return true;
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
        return false;
    g_sdlStarted.store(true);
    return true;
}

std::vector<RKSysJoystickInfo> RKSysEnumerateJoysticks()
{
    if (!RKSysJoystickStart())
        return {};
    if (IsHeadless())
        return HeadlessList();
    std::vector<RKSysJoystickInfo> list;
    SDL_JoystickUpdate();
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        RKSysJoystickInfo info = SdlInfo(i);
        // The button count needs the device open; it is closed again at once.
        if (SDL_Joystick* j = SDL_JoystickOpen(i)) {
            info.buttons = SDL_JoystickNumButtons(j);
            info.forceFeedback = SDL_JoystickHasRumble(j) == SDL_TRUE;
            SDL_JoystickClose(j);
        }
        list.push_back(info);
    }
    return list;
}

std::unique_ptr<RKSysJoystickDevice> RKSysOpenJoystick(const RKSysJoystickId& instance)
{
    if (instance.IsZero() || !RKSysJoystickStart())
        return nullptr;
    if (IsHeadless()) {
        std::vector<RKSysJoystickInfo> list = HeadlessList();
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].instance == instance)
                return std::make_unique<HeadlessDevice>(i, list[i]);
        return nullptr;
    }
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        if (!(SdlId(i) == instance))
            continue;
        SDL_Joystick* j = SDL_JoystickOpen(i);
        if (!j)
            return nullptr;
        RKSysJoystickInfo info = SdlInfo(i);
        info.buttons = SDL_JoystickNumButtons(j);
        info.forceFeedback = SDL_JoystickHasRumble(j) == SDL_TRUE;
        return std::make_unique<SdlDevice>(j, info);
    }
    return nullptr;
}
