#pragma once
// The solid-colour fill, with its file form (versions 1-3) and its compact
// form.
#include "rklib2/RKGfxLib2/IRKGfxFillColour.h"
#include "rklib2/RKGfxLib2/RKGfxFill.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"


// Alpha-plane policies.
enum : int32_t {
    RK_ALPHA_POLICY_COMPOSITE = 0,
    RK_ALPHA_POLICY_WRITE = 1, // with mode value 1: polygons write the plane
    RK_ALPHA_POLICY_IGNORE = 2,
};

class RKGfxFillColour : public RKGfxFill, public virtual IRKGfxFillColour {
public:
    static constexpr int32_t kCompactSize = 24;
    static constexpr int32_t kFileSize = 25;
    static constexpr uint8_t kKind = 1;
    static constexpr uint8_t kVersion = 3;

    RKGfxFillColour() = default;

    bool QueryInterface(RKREFIID iid, void** out) override;

    void SetColour(uint32_t colour) override { m_colour = colour; }
    uint32_t GetColour() override { return m_colour; }
    void SetSchemeRef(int32_t reference) override { m_schemeRef = reference; }
    int32_t GetSchemeRef() override { return m_schemeRef; }
    void SetAlphaPolicy(int32_t policy) { m_alphaPolicy = policy; }
    int32_t GetAlphaPolicy() const { return m_alphaPolicy; }

    void CopyFrom(IRKGfxFill* other) override;
    void Clone(RKInterfacePtr<IRKGfxFill>& out) override;
    void Interpolate(RKInterfacePtr<IRKGfxFill>& out, IRKGfxFill* other, double t) override;
    bool IsEqual(IRKGfxFill* other) override;
    void CreateBrush(RKInterfacePtr<IRKGfxBrush>& out) override;

    // Own slots: the compact form, then the file form.
    bool ReadCompact(RKByteCursor& cursor) override;
    virtual int32_t GetCompactSize() { return kCompactSize; }
    virtual bool WriteCompact(RKByteCursor& cursor);
    virtual int32_t GetFileSize();
    virtual bool WriteFile(RKByteCursor& cursor);
    // From the version byte on; the owner has read the size and the kind.
    virtual bool ReadFile(RKByteCursor& cursor);

    int32_t GetSize() override;
    bool Write(RKByteCursor& cursor) override;
    bool Read(RKByteCursor& cursor) override;

private:
    void ResetDefaults();

    uint32_t m_colour = 0;
    int32_t m_schemeRef = 0;
    int32_t m_alphaPolicy = 0;
    int32_t m_fileSize = kFileSize;
};

IRKUnknown* RKCreateGfxFillColour(void* argument);
