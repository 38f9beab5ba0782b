// The video tests run on the headless display and mixer over the virtual
// clock, whose time only moves forward: each test starts from where it stands.
#include <gtest/gtest.h>

#include "platform/RKSysAudioMixer.h"
#include "platform/RKSysClock.h"

namespace {

class RKVideoEnvironment : public ::testing::Environment {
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

const auto* g_environment = ::testing::AddGlobalTestEnvironment(new RKVideoEnvironment);

} // namespace
