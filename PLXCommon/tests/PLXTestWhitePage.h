#pragma once
// A white page shown headless for the look and object tests: a popup window
// of the size (its class registered under the name given, white, with the
// default window procedure) and a page graphics session over it showing the
// page and its objects. The frames the backend would write are turned off.
#include <gtest/gtest.h>

#include <cstdint>

#include "PLXCommon/Appearance/PLXBackgroundAppearance.h"
#include "PLXCommon/View/PLXPageGraphicsSession.h"
#include "platform/RKSysHeadlessBackend.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

// Call through ASSERT_NO_FATAL_FAILURE: a step that fails ends the set-up.
inline void PLXTestOpenWhitePage(const char* className, const char* title, int32_t width, int32_t height,
                                 uint32_t& window, RKInterfacePtr<PLXPageGraphicsSession>& page)
{
    RKSysHeadlessBackend* backend = RKSysGetHeadlessBackend();
    ASSERT_NE(backend, nullptr);
    backend->SetFramesFolder("");
    RKSysWndClass wc;
    wc.className = className;
    wc.proc = RKSysDefWindowProc;
    wc.background = 0x00FFFFFF;
    RKSysRegisterClass(wc);
    window = RKSysCreateWindowEx(0, className, title, RK_WS_POPUP | RK_WS_VISIBLE, 0, 0, width, height, 0, 0);
    ASSERT_NE(window, 0u);
    page.Attach(new PLXPageGraphicsSession(window));
    ASSERT_TRUE(page->Open(RKRect(0, 0, width, height), 1, -1));
    PLXBackgroundAppearance white(PLXBackgroundAppearance::kColour, 0x00FFFFFF, 0, 0);
    ASSERT_TRUE(page->SetPageAppearance(&white, nullptr, nullptr, nullptr, nullptr));
    page->ShowPageObjects(true);
}
