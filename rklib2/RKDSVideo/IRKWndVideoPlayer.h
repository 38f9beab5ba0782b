#pragma once
// A player that shows a video in a child window of its own inside a host
// window, driven from the player thread with the host window's messages.
// Times are milliseconds.
#include <cstdint>

#include "platform/RKSysWindowDefs.h"
#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKRect.h"
#include "rklib2/RKUtil2/RKString.h"

inline constexpr RKGUID IID_IRKWndVideoPlayer = RKMakeGUID("{6217FE02-2365-49FA-95D9-802740935CEA}");

class IRKWndVideoPlayer : public virtual IRKUnknown {
public:
    // The fourth argument asks for a movie controller (only some players have one).
    virtual bool Open(const char* file, RKSysHWND owner, const RKRect& rect, bool controller) = 0;
    virtual void Close() = 0;
    // -1: no limit, or unchanged.
    virtual bool Play(int32_t startMs, int32_t stopMs) = 0;
    virtual void Stop() = 0;
    // Origin 0 the start, 1 the current position, 2 the end.
    virtual void Seek(int32_t origin, int32_t ms) = 0;
    virtual bool NeedsUpdate() = 0;
    virtual void SetRect(const RKRect* rect) = 0;
    virtual void GetRect(RKRect* rect) = 0;
    // True when the message was consumed.
    virtual bool HandleMessage(uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam) = 0;
    virtual int32_t GetLength() = 0;
    virtual int32_t GetPosition() = 0;
    virtual bool IsFinished() = 0;
    virtual void SetAudioLeft(uint8_t level) = 0;
    virtual void SetAudioRight(uint8_t level) = 0;
    virtual bool Show(bool show) = 0;
    virtual int32_t GetBytesTotal() { return -1; }
    virtual int32_t GetBytesLoaded() { return -1; }
    virtual void SetPlayerMovie(const RKString&) {}

protected:
    ~IRKWndVideoPlayer() = default;
};
