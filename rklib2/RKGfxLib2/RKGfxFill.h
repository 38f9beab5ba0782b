#pragma once
// The common part of every fill: opacity, invert and pre-transformed flags,
// a mode value and a stored value, with a seven-byte stored form (three
// bytes in the compact and oldest records).
#include <cstdint>

#include "rklib2/RKGfxLib2/IRKFileBuffer.h"
#include "rklib2/RKGfxLib2/IRKGfxFill.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class RKGfxFill : public RKUnknown, public virtual IRKGfxFill, public virtual IRKFileBuffer {
public:
    static constexpr int32_t kBaseRecordSize = 7;

    RKGfxFill() = default;

    bool QueryInterface(RKREFIID iid, void** out) override;

    // Reads the three compact bytes: opacity, invert, pre-transformed.
    virtual bool ReadCompact(RKByteCursor& cursor);

    void CopyFrom(IRKGfxFill* other) override;
    bool IsEqual(IRKGfxFill* other) override;
    void SetModeValue(const int32_t& value) override { m_modeValue = value; }
    int32_t GetModeValue() override { return m_modeValue; }
    void SetStoredValue(const int32_t& value) override { m_storedValue = value; }
    int32_t GetStoredValue() override { return m_storedValue; }
    void SetInvert(uint8_t invert) override { m_invert = invert; }
    bool ReservedQuery() override { return false; }
    void SetOpacity(uint8_t opacity) override
    {
        if (!m_opacityLocked)
            m_opacity = opacity;
    }
    uint8_t GetOpacity() override { return m_opacity; }
    void SetOpacityLock(uint8_t locked) override { m_opacityLocked = locked; }
    void SetCompactForm(uint8_t compact) override { m_compactForm = compact; }
    void SetPolygonPreTransformed(uint8_t value) override { m_polygonPreTransformed = value; }
    uint8_t GetPolygonPreTransformed() override { return m_polygonPreTransformed; }

    int32_t GetSize() override { return kBaseRecordSize; }
    bool Write(RKByteCursor& cursor) override;
    bool Read(RKByteCursor& cursor) override;

    uint8_t GetInvert() const { return m_invert; }
    uint8_t GetCompactForm() const { return m_compactForm; }

protected:
    // The seven-byte record; on a short record nothing changes.
    bool ReadBaseRecord(RKByteCursor& cursor);
    bool WriteBaseRecord(RKByteCursor& cursor);
    void ResetBase();

    uint8_t m_compactForm = 0;
    uint8_t m_opacity = 255;
    uint8_t m_invert = 0;
    uint8_t m_polygonPreTransformed = 0;
    int32_t m_modeValue = 0;
    int32_t m_storedValue = 0;
    uint8_t m_opacityLocked = 0;
};
