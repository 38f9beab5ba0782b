// Every sound test runs on the headless mixer over the virtual clock, which
// only moves forward: tests measure from the frame they start at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/RKSysAudioMixer.h"
#include "platform/RKSysClock.h"

namespace {

class RKSoundEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The child of the SDL2 test plays on a real SDL2 device (the disk
        // driver) on the real clock.
        if (const char* child = std::getenv("RK_SOUND_SDL_CHILD")) {
            RKSysAudioMixer::Configure(RKSysAudioBackend::SDL);
            // "none": SDL2 has no device to give.
            EXPECT_EQ(RKSysAudioMixer::Get().Start(), std::string(child) != "none");
            return;
        }
        RKSysUseVirtualClock(true, 0);
        RKSysAudioMixer::Configure(RKSysAudioBackend::Headless);
        RKSysAudioMixer& mixer = RKSysAudioMixer::Get();
        ASSERT_TRUE(mixer.Start());
        mixer.SetCapture(true);
    }
};

const auto* g_environment = ::testing::AddGlobalTestEnvironment(new RKSoundEnvironment);

} // namespace
