#pragma once
// The base of every transition block: the per-mille start, end and area,
// the areas placed in the pictures, the kind, the finished and reversed
// flags and the owning session; the defaults of all but Draw and Update, and
// the blur the simple block runs on the worker pool.
#include <cstdint>

#include "rklib2/RKGfxLib2/IRKGfxSurface.h"
#include "rklib2/RKGfxLib2/IRKTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKTransitionSession.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class RKTransitionBlock : public virtual RKUnknown, public virtual IRKTransitionBlock {
public:
    RKTransitionBlock();
    ~RKTransitionBlock() override;
    RKTransitionBlock(const RKTransitionBlock&) = delete;
    RKTransitionBlock& operator=(const RKTransitionBlock&) = delete;

    bool QueryInterface(RKREFIID iid, void** out) override;

    void Begin(const RKRect& oldRect, const RKRect& newRect, int32_t kind) override;
    void SetRects(const RKRect& oldRect, const RKRect& newRect) override;
    void SetKind(int32_t kind) override { m_kind = kind; }
    int32_t GetStartTime() override { return m_startTime; }
    int32_t GetEndTime() override { return m_endTime; }
    void SetArea(const RKRect& area) override { m_area = area; }
    void SetStart(int32_t start) override { m_start = start; }
    void SetEnd(int32_t end) override { m_end = end; }
    void SetClipToArea(bool clip) override { m_clipToArea = clip; }
    void SetSession(IRKTransitionSession* session) override { m_session = session; }
    bool IsFinished() override { return m_finished; }
    void DrawFinal(IRKGfxSurface* picture, IRKGfxDrawTarget* target, const RKGfxRegion& region,
                   int32_t flag) override;

    // For tests.
    const RKRect& GetOldArea() const { return m_oldArea; }
    const RKRect& GetNewArea() const { return m_newArea; }
    int32_t GetCurrentTime() const { return m_currentTime; }
    bool IsReversed() const { return m_reversed; }
    IRKGfxSurface* GetWorkSurface() const { return m_workSurface.Get(); }

    // The per-mille rectangle placed in r (signed, truncating), moved by its
    // top-left corner.
    static RKRect PlacePerMille(const RKRect& perMille, const RKRect& r);

protected:
    // How a derived Update opens, times compared as unsigned values: before
    // the start (a reversed block's area drawn again, when asked), past the
    // end after a step that passed it (finished, the area drawn again), or a
    // step, the current time moved on and shown the time lowered to the end.
    enum StepOpening { kBeforeStart, kPastEnd, kStep };
    StepOpening OpenStep(uint32_t time, uint32_t& shown, bool redrawReversedBeforeStart = true);
    // A separable box blur of the old area of source into the work surface.
    void Blur(IRKGfxSurface* source, int32_t radiusX, int32_t radiusY, int32_t passes);
    void InvalidateThroughSession(const RKRect& rect);
    int32_t SessionOpacity();
    int32_t SessionKind();

    int32_t m_start = 0;
    int32_t m_end = 0;
    RKRect m_area;
    RKRect m_oldArea;
    RKRect m_newArea;
    bool m_clipToArea = false;
    int32_t m_startTime = 0;
    int32_t m_endTime = 0;
    int32_t m_currentTime = 0;
    bool m_reversed = false;
    bool m_finished = false;
    int32_t m_kind = 1;
    // Not owned: the session owns its blocks and clears this when it goes,
    // so the two never keep each other alive.
    IRKTransitionSession* m_session = nullptr;
    RKInterfacePtr<IRKGfxSurface> m_workSurface;
};
