// Fuzz target: the bytes are a run of sound actions (code, fade, scope,
// channel, target, mode, volume, 10 bytes each) delivered to the player's
// sound manager, over two channels that only record; the clock then runs
// past every fade and the delayed copies arrive. Every action handled
// reports its completion.
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "PLXCommon/Sound/PLXSoundManager.h"
#include "PLXCommon/tests/PLXTestSoundAction.h"
#include "PLXFuzzApp.h"
#include "platform/RKSysAudioMixer.h"
#include "rklib2/RKSndLib2/RKWaveChannel.h"

namespace {

class ReceiverFuzzApp : public PLXFuzzApp {
public:
    void ScheduleDelayed(PLXObjectAction* action, uint32_t delay) override { delayed.emplace_back(action, delay); }
    std::vector<std::pair<PLXObjectAction*, uint32_t>> delayed;
};

class ReceiverFuzzChannel : public RKWaveChannel {
public:
    bool Open() override { return true; }
    void Close() override {}
    bool Play(int32_t, int32_t, int32_t, int32_t, int32_t) override { return true; }
    void Stop() override {}
    bool Pause() override { return true; }
    bool Resume() override { return true; }
    void SetVolume(int32_t, int32_t) override {}
    void GetVolume(int32_t& l, int32_t& r) override { l = r = 50; }
    int32_t GetDuration() override { return 100; }
    bool IsPlaying() override { return false; }
    int32_t GetPosition() override { return 0; }
};

constexpr int32_t kReceiverFuzzCodes[] = {201, 300, 352, 1100, 1101, 1102, 1120, 1121, 330, 0};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool mixer = [] {
        RKSysAudioMixer::Configure(RKSysAudioBackend::Headless);
        return RKSysAudioMixer::Get().Start();
    }();
    if (size < 1 || size > 4000)
        return 0;
    ReceiverFuzzApp app;
    uint32_t now = 1000;
    app.SetCurrentTime(now);
    std::vector<PLXTestSoundAction*> actions;
    std::vector<PLXTestCompletion> completions((size - 1) / 10);
    {
        PLXSoundManager manager;
        if ((data[0] & 1) && mixer && manager.UseDirectSound(nullptr))
            for (int32_t number : {8, 9}) {
                int32_t n = number;
                manager.AddWaveChannel(new ReceiverFuzzChannel, &n, nullptr);
            }
        std::vector<bool> handled;
        for (size_t at = 1, i = 0; at + 10 <= size; at += 10, ++i) {
            const uint8_t* r = data + at;
            const int32_t code = r[0] < 200 ? kReceiverFuzzCodes[r[0] % 10] : int32_t(r[0]) * 7;
            auto* a = new PLXTestSoundAction(code, &completions[i]);
            a->fade = int32_t(r[1] | r[2] << 8) * (r[1] & 0x80 ? -1 : 1);
            a->scope = int8_t(r[3]);
            a->channel = int8_t(r[4]) * (r[4] & 0x40 ? 100000 : 1);
            a->target = int8_t(r[5]);
            a->mode = r[6] & 3;
            a->volume = int16_t(r[7] | r[8] << 8);
            handled.push_back(manager.ReceiveAction(a, nullptr) != 0);
            actions.push_back(a);
            app.SetCurrentTime(now += r[9]);
        }
        // Past every fade, then the copies one fade later.
        for (int step = 0; step < 3; ++step) {
            app.SetCurrentTime(now += 70000);
            app.GetUpdateTargetRegistry()->Dispatch(now, false);
            auto delayed = std::move(app.delayed);
            app.delayed.clear();
            for (auto& d : delayed) {
                manager.ReceiveAction(d.first, nullptr);
                d.first->Release();
            }
        }
        for (size_t i = 0; i < handled.size(); ++i) {
            // A plain old stop (201 not from a sound action) does not occur here.
            if (handled[i] == completions[i].results.empty())
                std::abort();
        }
        manager.StopAll();
        manager.UseWavePlayer();
    }
    for (PLXTestSoundAction* a : actions)
        a->Release();
    return 0;
}
