// Fuzz target: the bytes as a publication, played by the player headless
// on the virtual clock with scripted input of every kind (moves, presses
// and releases of each button, clicks, a double click, the wheel, keys
// down and up, typed text), closed at 900 ms. A run must end by 1900 ms of
// virtual time (a close the run does not take is followed by the end a
// second later) and within 30 s of real time: a run past either budget is
// a failure (the watchdog aborts, so libFuzzer keeps the input).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/RKSysClock.h"
#include "platform/RKSysDebug.h"
#include "platform/RKSysHeadlessBackend.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysWindowDefs.h"
#include "player/PLXPlayerApp.h"
#include "player/fuzz/PLXFuzzRecordMutator.h"

namespace {

constexpr uint64_t kQuitMs = 900;
constexpr uint64_t kVirtualBudgetMs = kQuitMs + 1000;
constexpr int64_t kRealBudgetMs = 30000;

std::atomic<bool> g_playRunning{false};
std::atomic<int64_t> g_playStarted{0};

int64_t PlayRealNow()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Watches every run from another thread: a run that spins or waits past a
// budget never returns to be checked.
void PlayWatch()
{
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!g_playRunning.load())
            continue;
        const uint64_t virtualNow = RKSysGetTickCount64();
        const int64_t real = PlayRealNow() - g_playStarted.load();
        if (virtualNow > kVirtualBudgetMs || real > kRealBudgetMs) {
            std::fprintf(stderr, "PlayRun: the run is past its budget: %llu ms of virtual time (budget %llu), %lld ms "
                                 "of real time (budget %lld)\n",
                         static_cast<unsigned long long>(virtualNow), static_cast<unsigned long long>(kVirtualBudgetMs),
                         static_cast<long long>(real), static_cast<long long>(kRealBudgetMs));
            std::abort();
        }
    }
}

RKSysInputEvent PlayEvent(uint64_t time, RKSysInputEvent::Kind kind, int32_t x = 0, int32_t y = 0, int32_t value = 0,
                          int32_t button = 0)
{
    RKSysInputEvent e;
    e.time = time;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.value = value;
    e.button = button;
    return e;
}

// Every kind of input, at the middle of the window, at a corner and at a
// point taken from the bytes (so that different inputs hit different objects).
std::vector<RKSysInputEvent> PlayScript(const uint8_t* data, size_t size)
{
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 16777619u;
    const int32_t hx = int32_t(hash % 640), hy = int32_t((hash >> 12) % 480);
    using K = RKSysInputEvent;
    std::vector<RKSysInputEvent> events = {
        PlayEvent(50, K::Move, 320, 240),
        PlayEvent(100, K::Down, 320, 240, 0, 0),
        PlayEvent(101, K::Up, 320, 240, 0, 0),
        PlayEvent(150, K::Move, hx, hy),
        PlayEvent(160, K::Down, hx, hy, 0, 0),
        PlayEvent(170, K::Move, hx + 7, hy + 5),
        PlayEvent(180, K::Up, hx + 7, hy + 5, 0, 0),
        PlayEvent(200, K::Down, 10, 10, 0, 1),
        PlayEvent(201, K::Up, 10, 10, 0, 1),
        PlayEvent(220, K::Down, hx, hy, 0, 2),
        PlayEvent(221, K::Up, hx, hy, 0, 2),
        // A double click: two clicks 1 ms apart.
        PlayEvent(250, K::Down, hx, hy, 0, 0),
        PlayEvent(251, K::Up, hx, hy, 0, 0),
        PlayEvent(252, K::Down, hx, hy, 0, 0),
        PlayEvent(253, K::Up, hx, hy, 0, 0),
        PlayEvent(300, K::Wheel, 320, 240, 2),
        PlayEvent(310, K::Wheel, 320, 240, -3),
        PlayEvent(350, K::KeyDown, 0, 0, RK_VK_RIGHT),
        PlayEvent(351, K::KeyUp, 0, 0, RK_VK_RIGHT),
        PlayEvent(400, K::KeyDown, 0, 0, RK_VK_LSHIFT),
        PlayEvent(401, K::KeyDown, 0, 0, 'A'),
        PlayEvent(402, K::KeyUp, 0, 0, 'A'),
        PlayEvent(403, K::KeyUp, 0, 0, RK_VK_LSHIFT),
        PlayEvent(450, K::KeyDown, 0, 0, RK_VK_RETURN),
        PlayEvent(451, K::KeyUp, 0, 0, RK_VK_RETURN),
        PlayEvent(500, K::KeyDown, 0, 0, RK_VK_LEFT),
        PlayEvent(501, K::KeyUp, 0, 0, RK_VK_LEFT),
        PlayEvent(600, K::KeyDown, 0, 0, RK_VK_TAB),
        PlayEvent(601, K::KeyUp, 0, 0, RK_VK_TAB),
        PlayEvent(700, K::Move, 639, 479),
        PlayEvent(800, K::KeyDown, 0, 0, RK_VK_ESCAPE),
        PlayEvent(801, K::KeyUp, 0, 0, RK_VK_ESCAPE),
        PlayEvent(kQuitMs, K::Quit),
        // The end a scripted run gets when the close leaves it going.
        PlayEvent(kQuitMs + 1000, K::End),
    };
    RKSysInputEvent text = PlayEvent(650, K::Char);
    text.text = "Hi \xE9!";
    events.push_back(text);
    return events;
}

} // namespace

#if !defined(LLVMFuzzerTestOneInput)
PLX_FUZZ_RECORD_MUTATOR()
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = [] {
        // Headless on the virtual clock; settings go to a folder of the run's own.
        setenv("RK_DISPLAY", "headless", 0);
        char home[] = "/tmp/plx-play-fuzz-home-XXXXXX";
        if (mkdtemp(home)) {
            const std::string h = home;
            setenv("HOME", h.c_str(), 0);
            setenv("RK_REGISTRY_USER", (h + "/registry-user.db").c_str(), 0);
            setenv("RK_REGISTRY_MACHINE", (h + "/registry-machine.db").c_str(), 0);
            setenv("XDG_CONFIG_HOME", (h + "/config").c_str(), 0);
            setenv("XDG_DATA_HOME", (h + "/data").c_str(), 0);
            setenv("XDG_CACHE_HOME", (h + "/cache").c_str(), 0);
        }
        char name[] = "/tmp/plx-play-fuzz-XXXXXX";
        int fd = mkstemp(name);
        if (fd >= 0)
            close(fd);
        RKSysSetMessageBoxHandler([](const char*, const char*, uint32_t) { return int(RK_IDOK); });
        std::thread(PlayWatch).detach();
        return std::string(name);
    }();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    RKSysHeadlessBackend* backend = RKSysGetHeadlessBackend();
    if (!backend)
        return 0;
    RKSysUseVirtualClock(true, 0);
    RKSysSetVirtualSleeps(true);
    backend->ClearQueue();
    backend->Queue(PlayScript(data, size));
    g_playStarted.store(PlayRealNow());
    g_playRunning.store(true);
    const std::vector<std::string> arguments{path};
    auto* app = new PLXPlayerApp(nullptr);
    app->Run(&arguments, 0);
    app->Release();
    g_playRunning.store(false);
    backend->ClearQueue();
    // What the run left posted (a second quit, a late request) is not the next run's.
    RKSysMSG left;
    while (RKSysPeekMessage(left, 0, 0, 0, RK_PM_REMOVE)) {
    }
    return 0;
}
