// Every sound test runs on the headless mixer over the virtual clock, which
// only moves forward: tests measure from the frame they start at.
#include <gtest/gtest.h>

#include "platform/RKSysAudioMixer.h"
#include "platform/RKSysClock.h"

namespace {

class RKSoundEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        RKSysUseVirtualClock(true, 0);
        RKSysAudioMixer::Configure(RKSysAudioBackend::Headless);
        RKSysAudioMixer& mixer = RKSysAudioMixer::Get();
        ASSERT_TRUE(mixer.Start());
        mixer.SetCapture(true);
    }
};

const auto* g_environment = ::testing::AddGlobalTestEnvironment(new RKSoundEnvironment);

} // namespace
