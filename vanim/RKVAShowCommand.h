#pragma once
// Places one movie object in a frame with a transform and an opacity;
// allocated from a small-block heap of its own size (commands come by the
// thousand: one per object per frame).
#include <cstddef>
#include <memory>

#include "rklib2/RKGfxUtil/IRKGfxDisplayData.h"
#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKUtil2/RKUnknown.h"
#include "vanim/IRKVACell.h"

class RKVAShowCommand : public RKUnknown, public virtual IRKVAShowCommand {
public:
    RKVAShowCommand() = default;
    ~RKVAShowCommand() override = default;

    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size);

    bool QueryInterface(RKREFIID iid, void** out) override;

    RKInterfacePtr<IRKVACommand>* Clone(RKInterfacePtr<IRKVACommand>* out) override;
    void Execute(IRKVAMoviePlayer* player) override;
    bool IsControl() override { return false; }
    RKVADisplayDataPair GetDisplayData() override { return {m_startData.Get(), m_endData.Get()}; }
    RKGfxObjectRect* GetRect() override { return &m_rect; }

    virtual bool IsEqual(RKVAShowCommand* other);

    // The transform from the display data at the progress, then the position;
    // the opacity from the base and the data's.
    void Prepare();

    const RKGfxTransformChain* GetTransform() const { return m_transform.get(); }
    int32_t GetOpacity() const { return m_opacity; }
    int32_t GetObjectIndex() const { return m_object; }
    float GetRatio() const { return m_ratio; }
    int32_t GetLayer() const { return m_layer; }
    float GetDataProgress() const { return m_dataProgress; }

    std::unique_ptr<RKGfxTransformChain> m_transform;
    int32_t m_opacity = 255;
    RKGfxObjectRect m_rect;
    RKInterfacePtr<IRKGfxDisplayData> m_startData;
    RKInterfacePtr<IRKGfxDisplayData> m_endData;
    float m_dataProgress = 0.0f;
    int32_t m_object = -1;
    float m_ratio = 0.0f;
    int32_t m_baseOpacity = 255;
    int32_t m_layer = 0;
    RKFloatPoint m_position;
};
