#pragma once
// The window movie player's own operations over its filter graph.
#include <cstdint>

#include "platform/RKSysWindowDefs.h"
#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKRect.h"

class IRKCompiledFile;

inline constexpr RKGUID IID_IRKAMovie = RKMakeGUID("{FCA7D415-2A08-4597-B510-64A3CF2D9F44}");

class IRKAMovie : public virtual IRKUnknown {
public:
    virtual bool OpenStream(IRKCompiledFile* file, uint32_t folderKey, RKSysHWND owner, const RKRect& rect) = 0;
    virtual int32_t GetSeekCaps() = 0;
    virtual void SetWindowRect(const RKRect* rect) = 0;
    virtual void SetForeground(bool foreground) = 0;
    virtual void SetAutoShow(bool autoShow) = 0;
    virtual void GetStopSeconds(float* seconds) = 0;
    virtual void GetPositionSeconds(float* seconds) = 0;
    // True at the end of play or an abort.
    virtual bool DrainEvents() = 0;
    virtual int32_t Pause() = 0;
    virtual void SetPositionSeconds(float seconds) = 0;
    virtual int32_t Run() = 0;

protected:
    ~IRKAMovie() = default;
};
