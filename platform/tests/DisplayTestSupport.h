#pragma once
// A headless display on the virtual clock for the window and message tests,
// and a procedure that records what it is sent.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/RKSysClock.h"
#include "platform/RKSysCursor.h"
#include "platform/RKSysHeadlessBackend.h"
#include "platform/RKSysInput.h"
#include "platform/RKSysKeyState.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysMessageQueue.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysWindowDC.h"

struct RecordedMessage {
    RKSysHWND hwnd;
    uint32_t message;
    RKSysWPARAM wParam;
    RKSysLPARAM lParam;
};

inline std::vector<RecordedMessage>& Recorded()
{
    static std::vector<RecordedMessage> list;
    return list;
}

// Per-test behaviour on top of the default procedure.
inline std::function<bool(RKSysHWND, uint32_t, RKSysWPARAM, RKSysLPARAM, RKSysLRESULT&)>& Hook()
{
    static std::function<bool(RKSysHWND, uint32_t, RKSysWPARAM, RKSysLPARAM, RKSysLRESULT&)> hook;
    return hook;
}

inline RKSysLRESULT RecordingProc(RKSysHWND h, uint32_t m, RKSysWPARAM w, RKSysLPARAM l)
{
    Recorded().push_back(RecordedMessage{h, m, w, l});
    RKSysLRESULT result = 0;
    if (Hook() && Hook()(h, m, w, l, result))
        return result;
    return RKSysDefWindowProc(h, m, w, l);
}

struct DisplayFixture : ::testing::Test {
    void SetUp() override
    {
        RKSysUseVirtualClock(true, 1000);
        backend = RKSysGetHeadlessBackend();
        ASSERT_NE(backend, nullptr) << "tests run headless";
        backend->ClearQueue();
        backend->SetFramesFolder("");
        RKSysWindowAccess::ResetForTests();
        RKSysInput::Reset();
        RKSysClearKeyState();
        Recorded().clear();
        Hook() = nullptr;
        for (const char* name : {"RKTest", "RKTestDbl"}) {
            RKSysWndClass wc;
            wc.className = name;
            wc.proc = RecordingProc;
            wc.cbWndExtra = 8;
            wc.background = 0x00FFFFFF;
            wc.style = std::string(name) == "RKTestDbl" ? RK_CS_DBLCLKS : 0;
            RKSysRegisterClass(wc);
        }
        Drain();
    }
    void TearDown() override
    {
        Hook() = nullptr;
        RKSysWindowAccess::ResetForTests();
        Drain();
        backend->ClearQueue();
        RKSysUseVirtualClock(false);
    }
    // Reads and dispatches what waits, without waiting.
    static void Drain()
    {
        RKSysMSG msg;
        while (RKSysPeekMessage(msg, 0, 0, 0, RK_PM_REMOVE)) {
            if (msg.message == RK_WM_QUIT)
                continue;
            RKSysTranslateMessage(msg);
            RKSysDispatchMessage(msg);
        }
    }
    static std::vector<RecordedMessage> Only(uint32_t message)
    {
        std::vector<RecordedMessage> out;
        for (const auto& r : Recorded())
            if (r.message == message)
                out.push_back(r);
        return out;
    }
    // A visible top-level window with its client at (100, 50) on the screen.
    static RKSysHWND MakeTop(const char* cls = "RKTest", int32_t w = 320, int32_t h = 240)
    {
        return RKSysCreateWindowEx(0, cls, "Test", RK_WS_POPUP | RK_WS_VISIBLE, 100, 50, w, h, 0, 0);
    }
    RKSysHeadlessBackend* backend = nullptr;
};
