// Every test of this program starts with its thread's message queue empty
// and no scripted input left by the test before it, whatever order the
// tests run in (a quit or an Escape another run left behind would end the
// next run's loop or dialog at once).
#include <gtest/gtest.h>

#include "platform/RKSysHeadlessBackend.h"
#include "platform/RKSysMessage.h"

namespace {

class PlayerTestIsolation : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override
    {
        if (RKSysHeadlessBackend* backend = RKSysGetHeadlessBackend())
            backend->ClearQueue();
        RKSysMSG left;
        while (RKSysPeekMessage(left, 0, 0, 0, RK_PM_REMOVE)) {
        }
    }
};

const bool g_playerTestsIsolated = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new PlayerTestIsolation);
    return true;
}();

} // namespace
