#pragma once
// The picture renderer of the export stream: each decoded RGB frame becomes
// a 24-bit DIB surface with its start and end time (offset added), queued
// until the reader asks for the frame that covers a time.
#include <cstdint>
#include <deque>

#include "platform/RKSysBitmapInfo.h"
#include "rklib2/RKDSVideo/RKCaptureFilter.h"
#include "rklib2/RKUtil2/RKGUID.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKRect.h"

class IRKDIBSurface;
class RKApp;

inline constexpr RKGUID RKFormatVideoInfo = RKMakeGUID("{05589F80-C356-11CE-BF01-00AA0055595A}");
inline constexpr RKGUID RKFormatVideoInfo2 = RKMakeGUID("{F72A76A0-EB0A-11D0-ACE4-0000C0CC16BA}");
inline constexpr RKGUID IID_IRKVideoCaptureFilter = RKMakeGUID("{471BC95D-953D-42B5-8C44-7878669312A8}");

class RKVideoCaptureFilter : public RKCaptureFilter {
public:
    static constexpr int32_t kOk = 0, kFalse = 1;

    RKVideoCaptureFilter();
    ~RKVideoCaptureFilter() override;
    // IID_IRKVideoCaptureFilter gives the filter's IRKUnknown part (cast to the class).
    bool QueryInterface(RKREFIID iid, void** out) override;

    // The renderer's side: the format block as the media type holds it; a
    // sample with its times in 100-ns units.
    int32_t CheckMediaType(const RKGUID& formatType, const uint8_t* format, uint32_t formatSize);
    int32_t DoRenderSample(const uint8_t* data, uint32_t size, int64_t start, int64_t end);

    bool IsActive() override;
    const RKRect* GetFrameRect() const { return &m_frameRect; }
    const RKSysBitmapInfoHeader* GetHeader() const { return &m_header; }
    // The frame that covers the time (ms), or the last one handed out; null
    // before any. Without noWait, waits for frames while the filter is active.
    void GetFrame(RKInterfacePtr<IRKDIBSurface>& surface, const int32_t* timeMs, bool noWait);
    void SetApp(RKApp* app) { m_app = app; }

    size_t GetQueuedFrameCount();

protected:
    void Empty() override;

private:
    struct Frame {
        RKInterfacePtr<IRKDIBSurface> surface;
        int64_t start, end;
    };
    bool CopyPicture(const uint8_t* data, uint32_t size, IRKDIBSurface* surface) const;

    RKSysBitmapInfoHeader m_header{};
    bool m_headerKnown = false;
    RKRect m_frameRect;
    RKApp* m_app = nullptr;
    std::deque<Frame> m_frames;
    RKInterfacePtr<IRKDIBSurface> m_current;
};

// The module's creator for the filter's class id.
IRKUnknown* RKCreateVideoCaptureFilter(void*);
