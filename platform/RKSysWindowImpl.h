#pragma once
// The window table and its helpers, shared by the files of the window layer
// (RKSysWindow.cpp: classes, creation, placement, the tree, focus, capture,
// scroll bars and the rest of the window calls; RKSysWindowAccess.cpp: the
// access of the rest of the layer: painting, damage, contexts and the native
// window's events). Included by those files only.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/RKSysWindow.h"

namespace RKSysWindowImpl {

// Everything below is guarded by the lock.
extern std::recursive_mutex g_winLock;
extern std::unordered_map<RKSysHWND, std::unique_ptr<RKSysWindow>> g_winWindows;
extern std::map<std::string, RKSysWndClass> g_winClasses; // keyed by upper-case name
extern std::vector<RKSysHWND> g_winTopLevels;             // z-order, top first
extern RKSysHWND g_winNextHandle;
extern RKSysHWND g_winFocus, g_winCapture, g_winActive, g_winMain;
extern bool g_winAppActive;
extern RKSysHWND g_winAppFocus;
extern std::vector<std::string> g_winRequests;

constexpr int32_t kWinBorder = 1, kWinDlgFrame = 3, kWinSizeFrame = 4, kWinCaption = 22, kWinScroll = 17, kWinEdge = 2;

RKSysWindow* WinFind(RKSysHWND hwnd);
RKSysRect WinFrameInsets(uint32_t style, uint32_t exStyle);
RKSysRect WinClientInWindow(const RKSysWindow& w);
RKSysRect WinNativeInWindow(const RKSysWindow& w);
RKSysRect WinOffset(RKSysRect r, int32_t dx, int32_t dy);
RKSysRect WinIntersect(const RKSysRect& a, const RKSysRect& b);
bool WinIsEmpty(const RKSysRect& r);
RKSysWindow* WinTopOf(RKSysWindow* w);
bool WinWindowStoreOrigin(const RKSysWindow& w, RKSysPoint& p);
bool WinWindowScreenOrigin(const RKSysWindow& w, RKSysPoint& p);
bool WinVisibleChain(const RKSysWindow& w);
void WinResizeStore(RKSysWindow& w);
// The store's pixels, built white at its size when first wanted (top-level
// windows); unfilled, for a caller that writes every pixel itself at once.
void WinMakeStore(RKSysWindow& w, bool unfilled = false);
// Notes a write into a top-level store: its count takes a value no store
// of any window has had; the value is returned.
uint64_t WinNoteStoreWrite(RKSysWindow& top);
void WinInvalidateLocked(RKSysWindow& w, const RKSysRect* clientRect, bool erase, bool children);
void WinNotifyThread(uint32_t threadId);

} // namespace RKSysWindowImpl
