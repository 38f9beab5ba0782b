#pragma once
// The graduated fill: colour stops, a shape with its angle and parameters,
// a centre and a rectangle, turned into a 1000-entry colour ramp and the
// parameter block the gradient span routines read. File form versions 1-4
// and a compact form.
#include <memory>
#include <vector>

#include "rklib2/RKGfxLib2/IRKGfxFillGraduated.h"
#include "rklib2/RKGfxLib2/RKGfxFill.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"

class RKGfxFillGraduated : public RKGfxFill, public virtual IRKGfxFillGraduated {
public:
    static constexpr uint8_t kKind = 2;
    static constexpr uint8_t kVersion = 4;

    RKGfxFillGraduated();

    bool QueryInterface(RKREFIID iid, void** out) override;

    // Own slots.
    bool ReadCompact(RKByteCursor& cursor) override;
    virtual int32_t GetCompactSize();
    virtual bool WriteCompact(RKByteCursor& cursor);
    virtual int32_t GetFileSize();
    virtual bool WriteFile(RKByteCursor& cursor);
    // From the version byte on; the owner has read the size and the kind.
    virtual bool ReadFile(RKByteCursor& cursor);
    virtual const RKGfxGradientParams& GetGradientParams();
    // Writes n entries blending from into to (0x00BBGGRR) and moves on.
    virtual void AppendRampSegment(uint8_t*& cursor, int32_t n, uint32_t from, uint32_t to);

    int32_t GetSize() override;
    bool Write(RKByteCursor& cursor) override;
    bool Read(RKByteCursor& cursor) override;

    void CopyFrom(IRKGfxFill* other) override;
    void Clone(RKInterfacePtr<IRKGfxFill>& out) override;
    void Interpolate(RKInterfacePtr<IRKGfxFill>& out, IRKGfxFill* other, double t) override;
    bool IsEqual(IRKGfxFill* other) override;
    void CreateBrush(RKInterfacePtr<IRKGfxBrush>& out) override;
    void SetCompactForm(uint8_t compact) override { m_compact = compact; }

    void Prepare(const RKRect& rect) override;
    void BuildRamp() override;
    int32_t GetStopCount() override { return m_count; }
    void SetColours(const uint32_t* colours, int32_t n) override;
    void GetColours(const uint32_t** colours, int32_t* n) override;
    void SetAngle(uint16_t degrees) override { m_angle = degrees; }
    uint16_t GetAngle() override { return m_angle; }
    void SetFrequency(double value) override { m_frequency = float(value); }
    float GetFrequency() override { return m_frequency; }
    void SetArms(uint16_t value) override { m_arms = float(value); }
    int32_t GetArms() override;
    void SetPhase(double value) override { m_phase = float(value); }
    float GetPhase() override { return m_phase; }
    void SetCentre(const RKFloatPoint& point) override;
    void GetCentre(RKFloatPoint& point) override { point = m_centre; }
    void SetReverse(uint8_t reverse) override { m_reverse = reverse; }
    uint8_t GetReverse() override { return m_reverse; }
    int32_t GetShape() override { return m_shape; }
    int32_t GetPreset() override;
    void SetShape(int32_t shape) override { m_shape = shape; }
    void SetPreset(int32_t preset) override;
    void SetPositions(const int32_t* positions) override;
    void GetPositions(const int32_t** positions, int32_t* n) override;
    RKRect GetRect() override { return m_rect; }
    void SetUseSchemeRefs(uint8_t use) override;
    uint8_t HasSchemeRefs() override { return m_hasSchemeRefs; }
    int32_t* GetSchemeRefs() override { return m_hasSchemeRefs ? m_schemeRefs.data() : nullptr; }

    int32_t GetCentreMode() const { return m_centreMode; }
    void SetCentreMode(int32_t mode) { m_centreMode = mode; }
    uint8_t GetCompactFlag() const { return m_compact; }
    // The colour ramp: entries of blue, green, red and a fourth byte (0);
    // null before the first ramp and without stops.
    const uint8_t* GetRamp() const { return m_ramp.get(); }

private:
    void ResetDefaults();
    // Version 1-4 fields after the version byte; false when short.
    bool ReadFileFields(RKByteCursor& cursor, uint8_t version);

    uint8_t m_compact = 0;
    RKGfxGradientParams m_params{};
    std::unique_ptr<uint8_t[]> m_ramp;
    // The stops the ramp was made from (positions as corrected).
    std::vector<uint32_t> m_rampColours;
    std::vector<int32_t> m_rampPositions;
    std::vector<uint32_t> m_colours;
    int32_t m_count = 0;
    std::vector<int32_t> m_positions;
    int32_t m_shape = RK_GRADIENT_NONE;
    uint16_t m_angle = 0;
    float m_frequency = 0;
    float m_arms = 0;
    float m_phase = 0;
    RKRect m_rect;
    RKFloatPoint m_centre;
    uint8_t m_reverse = 0;
    uint8_t m_hasSchemeRefs = 0;
    std::vector<int32_t> m_schemeRefs;
    int32_t m_centreMode = 0;
    int32_t m_fileSize = 66;
};

IRKUnknown* RKCreateGfxFillGraduated(void* argument);
