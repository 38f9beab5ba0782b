#pragma once
// The alpha fill: paints no colour but edits the target's alpha plane (adds
// coverage, replaces the plane by it, cuts the plane to the shape, or scales
// it by a threshold ramp of a mask). One 31-byte stored form.
#include "rklib2/RKGfxLib2/IRKGfxFillAlpha.h"
#include "rklib2/RKGfxLib2/RKGfxFill.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"

class RKGfxFillAlpha : public RKGfxFill, public virtual IRKGfxFillAlpha {
public:
    static constexpr int32_t kFileSize = 31;
    static constexpr uint8_t kKind = 3;
    static constexpr uint8_t kVersion = 1;

    RKGfxFillAlpha() = default;

    bool QueryInterface(RKREFIID iid, void** out) override;

    void SetSubMode(const int32_t& subMode) override
    {
        m_subMode = subMode;
        m_mode = RK_ALPHA_FILL_COMBINE;
    }
    int32_t& GetSubMode() override { return m_subMode; }
    void SetThresholds(int32_t low, int32_t high) override
    {
        m_lowThreshold = low;
        m_highThreshold = high;
    }
    void SetFlip(uint8_t flip) override { m_flip = flip; }
    void SetWholeArea(uint8_t wholeArea) override { m_wholeArea = wholeArea; }

    void CopyFrom(IRKGfxFill* other) override;
    void Clone(RKInterfacePtr<IRKGfxFill>& out) override;
    void Interpolate(RKInterfacePtr<IRKGfxFill>& out, IRKGfxFill* other, double t) override;
    bool IsEqual(IRKGfxFill* other) override;
    void CreateBrush(RKInterfacePtr<IRKGfxBrush>& out) override;

    // The record from its size field on; the compact flag changes nothing.
    int32_t GetSize() override { return kFileSize; }
    bool Write(RKByteCursor& cursor) override;
    // From the version byte on; the owner has read the size and the kind.
    bool Read(RKByteCursor& cursor) override;

    uint8_t GetFlip() const { return m_flip; }
    uint8_t GetWholeArea() const { return m_wholeArea; }
    int32_t GetHighThreshold() const { return m_highThreshold; }
    int32_t GetLowThreshold() const { return m_lowThreshold; }
    int32_t GetMode() const { return m_mode; }
    int32_t GetSubModeValue() const { return m_subMode; }

private:
    void ResetDefaults();

    uint8_t m_flip = 0;
    uint8_t m_wholeArea = 0;
    int32_t m_highThreshold = 255;
    int32_t m_lowThreshold = 0;
    int32_t m_mode = RK_ALPHA_FILL_ADD;
    // Written by every record, so it starts with a defined value.
    int32_t m_subMode = RK_ALPHA_FILL_INTERSECT;
};

IRKUnknown* RKCreateGfxFillAlpha(void* argument);
