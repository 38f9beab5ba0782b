// Every test of this program leaves its thread's message queue and the
// scripted input without a quit or a key, and the next starts with both
// empty, whatever order the tests run in (a quit or an Escape left behind
// would end the next run's loop or dialog at once).
#include <gtest/gtest.h>

#include <string>

#include "platform/RKSysHeadlessBackend.h"
#include "platform/RKSysMessage.h"

namespace {

class PlayerTestIsolation : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { Empty(); }

    // Runs before the result is printed: what a test left fails that test.
    void OnTestEnd(const testing::TestInfo&) override
    {
        std::string left = Empty();
        if (!left.empty())
            ADD_FAILURE() << "the test left behind:" << left;
    }

    static std::string Empty()
    {
        std::string left;
        if (RKSysHeadlessBackend* backend = RKSysGetHeadlessBackend()) {
            for (const RKSysInputEvent& e : backend->GetUndelivered())
                if (e.kind == RKSysInputEvent::Quit || e.kind == RKSysInputEvent::KeyDown)
                    left += e.kind == RKSysInputEvent::Quit ? " a scripted quit" : " a scripted key " + std::to_string(e.value);
            backend->ClearQueue();
        }
        RKSysMSG m;
        while (RKSysPeekMessage(m, 0, 0, 0, RK_PM_REMOVE)) {
            if (m.message == RK_WM_QUIT)
                left += " a quit message";
            else if (m.message == RK_WM_KEYDOWN || m.message == RK_WM_SYSKEYDOWN)
                left += " a key message " + std::to_string(m.wParam);
        }
        return left;
    }
};

const bool g_playerTestsIsolated = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new PlayerTestIsolation);
    return true;
}();

} // namespace
