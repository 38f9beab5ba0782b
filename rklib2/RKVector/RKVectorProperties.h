#pragma once
// The brush description (one fill) and the pen description (width, corner
// kind, mitre extra, fill and pen style, with its stored blocks).
#include <cstdint>

#include "rklib2/RKUtil2/RKUnknown.h"
#include "rklib2/RKVector/IRKVectorProperties.h"

class RKVectorBrushProperties : public RKUnknown, public virtual IRKVectorBrushProperties {
public:
    RKVectorBrushProperties() = default;
    ~RKVectorBrushProperties() override = default;

    bool QueryInterface(RKREFIID iid, void** out) override;

    void CopyFrom(RKInterfacePtr<IRKVectorBrushProperties>& other) override;
    RKInterfacePtr<IRKVectorBrushProperties> Clone() override;
    RKInterfacePtr<IRKVectorBrushProperties> Interpolate(RKInterfacePtr<IRKVectorBrushProperties>& other,
                                                         double t) override;
    RKInterfacePtr<IRKGfxFill> GetFill() override { return m_fill; }
    RKInterfacePtr<IRKGfxFill>& GetFillReference() override { return m_fill; }
    void SetFill(RKInterfacePtr<IRKGfxFill> fill) override { m_fill = fill.Get(); }
    bool IsEqual(IRKVectorBrushProperties* other) override;

private:
    RKInterfacePtr<IRKGfxFill> m_fill;
};

class RKVectorPenProperties2 : public RKUnknown, public virtual IRKVectorPenProperties2 {
public:
    // Fixed part of the current block: size, kind, version, width, mitre
    // extra, corner kind.
    static constexpr int32_t kCurrentFixedSize = 18;
    // Fixed part of the legacy block: size, version word, width, mitre
    // extra, corner kind.
    static constexpr int32_t kLegacyFixedSize = 20;
    static constexpr uint8_t kBlockKind = 1;
    static constexpr uint8_t kBlockVersion = 1;

    RKVectorPenProperties2() = default;
    ~RKVectorPenProperties2() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    // IRKVectorPenProperties
    bool IsEqual(IRKUnknown* other) override;
    void CopyFrom(IRKUnknown* other) override;
    RKInterfacePtr<IRKVectorPenProperties> Clone() override;
    RKInterfacePtr<IRKVectorPenProperties> Interpolate(RKInterfacePtr<IRKVectorPenProperties>& other,
                                                       double t) override;
    const float& GetWidth() override { return m_width; }
    void SetWidth(const float& width) override { m_width = width; }
    const float& GetMitreExtra() override { return m_mitreExtra; }
    void SetMitreExtra(const float& value) override { m_mitreExtra = value; }
    const int32_t& GetJoinKind() override { return m_joinKind; }
    void SetJoinKind(const int32_t& value) override { m_joinKind = value; }
    float GetHalfExtent() override;
    RKInterfacePtr<IRKGfxFill> GetFill() override { return m_fill; }
    RKInterfacePtr<IRKGfxFill>& GetFillReference() override { return m_fill; }
    void SetFill(RKInterfacePtr<IRKGfxFill> fill) override { m_fill = fill.Get(); }
    bool IsDifferent(IRKUnknown* other) override;

    // IRKVectorPenProperties2
    void SetStyle(RKInterfacePtr<IRKVectorPenStyle>& style) override { m_style = style.Get(); }
    IRKVectorPenStyle* GetStyle() override { return m_style.Get(); }
    RKInterfacePtr<IRKVectorPenStyle>& GetStyleReference() override { return m_style; }
    void SetDashedStyle() override;
    void SetLegacyFormat(bool on) override;

    // IRKFileBuffer: the legacy-format flag picks the reader; blocks are
    // always written in the current layout.
    int32_t GetSize() override;
    bool Write(RKByteCursor& cursor) override;
    bool Read(RKByteCursor& cursor) override;

    // The two layouts. The legacy writer writes the current layout (the
    // legacy one cannot hold a pen without fill or style).
    virtual int32_t LegacyGetSize();
    virtual bool LegacyWrite(RKByteCursor& cursor);
    virtual bool LegacyRead(RKByteCursor& cursor);
    virtual int32_t CurrentGetSize();
    virtual bool CurrentWrite(RKByteCursor& cursor);
    virtual bool CurrentRead(RKByteCursor& cursor);

    bool GetLegacyFormat() const { return m_legacyFormat; }

private:
    bool m_legacyFormat = false;
    RKInterfacePtr<IRKVectorPenStyle> m_style;
    RKInterfacePtr<IRKGfxFill> m_fill;
    float m_width = 1.0f;
    float m_mitreExtra = 0.0f;
    int32_t m_joinKind = kRKJoinRound;
    uint32_t m_blockSize = 0;
};

IRKUnknown* RKCreateVectorBrushProperties(void* argument);
IRKUnknown* RKCreateVectorPenProperties2(void* argument);
