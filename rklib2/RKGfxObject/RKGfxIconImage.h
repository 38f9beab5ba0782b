#pragma once
// The image kind for icons and cursors: the source keeps the handle; the
// image knows the icon's size and hot spot, a scale, and an animated
// cursor's frame times and order, moving on a frame when it is drawn.
#include <cstdint>
#include <vector>

#include "rklib2/RKGfxLib2/IRKGfxImage.h"
#include "rklib2/RKGfxObject/RKGfxImageBase.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKUpdateTarget.h"

// An animated icon asks the application's update dispatcher for a call when
// its next frame is due and then has its image objects drawn again.
class RKGfxIconImage : public RKGfxImageBase, public RKUpdateTarget, public virtual IRKGfxIconImage {
public:
    // The never-due time of a still icon.
    static constexpr uint32_t kNever = 0xFFFFFFFFu;

    RKGfxIconImage() = default;
    ~RKGfxIconImage() override = default;

    bool QueryInterface(RKREFIID iid, void** out) override;

    void SetSource(IRKGfxIconImageSource* source) override;
    void SetFrames(int32_t count, const uint32_t* rates, const uint32_t* steps) override;
    uint32_t GetNextFrameTime() override { return m_nextFrameTime; }
    void SetScale(float x, float y) override
    {
        m_scaleX = x;
        m_scaleY = y;
    }

    void Draw(IRKGfxDrawTarget* target, const RKRect& source, const RKGfxTransformChain& chain,
              const RKGfxDrawRequest& request) override;
    void GetRect(RKRect& out) override;
    void Close() override {}
    void GetOpaqueRegion(RKGfxRegion&) override {}
    void AddUser() override;
    bool Load() override { return AddLoad(); }
    void Unload() override { RemoveLoad(); }
    void ReleaseSurfaces(int32_t, IRKGfxImageObject*) override {}
    bool IsLive() override { return false; }
    bool IsCompositable() override { return true; }
    bool CanDrawWith(const RKGfxTransformChain&) override { return true; }
    bool IsPixelImage() override { return false; }

    // One step of the animation at the time now (milliseconds of the
    // multimedia clock); drawing calls it with the clock.
    void Advance(uint32_t now);
    // Due: the listeners draw again, and that draw asks for the next call.
    bool UpdateScheduled(uint32_t time, uint32_t& next) override;
    int32_t GetFrameIndex() const { return m_frameIndex; }
    // The icon step shown at the current frame.
    uint32_t GetStep() const;
    const RKRect& GetIconRect() const { return m_iconRect; }

private:
    // After a draw at now: a call when the next frame is due, while anyone
    // shows the animation.
    void ScheduleRepaint(uint32_t now);

    RKRect m_iconRect{0, 0, 0, 0};
    RKPoint m_hotspot{0, 0};
    int32_t m_frameCount = 1;
    std::vector<uint32_t> m_frameRates;
    std::vector<uint32_t> m_frameSequence;
    RKInterfacePtr<IRKGfxIconImageSource> m_source;
    int32_t m_frameIndex = 0;
    uint32_t m_nextFrameTime = kNever;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    bool m_repaintAsked = false; // on the update dispatcher's list
};

IRKUnknown* RKCreateGfxIconImage(void* argument);
