#include "rklib2/RKGfxLib2/RKGfxFillColour.h"

#include <cmath>

#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKGfxFillGraduated.h"
#include "rklib2/RKGfxLib2/RKGfxBrushColour.h"
#include "rklib2/RKUtil2/RKTrace.h"

bool RKGfxFillColour::QueryInterface(RKREFIID iid, void** out)
{
    if (iid == IID_IRKGfxFillColour)
        return Answer(static_cast<IRKGfxFillColour*>(this), out);
    return RKGfxFill::QueryInterface(iid, out);
}

void RKGfxFillColour::ResetDefaults()
{
    ResetBase();
    m_colour = 0;
    m_schemeRef = 0;
    m_alphaPolicy = 0;
}

void RKGfxFillColour::CopyFrom(IRKGfxFill* other)
{
    RKGfxFill::CopyFrom(other);
    if (auto* o = dynamic_cast<RKGfxFillColour*>(other); o && o != this) {
        m_colour = o->m_colour;
        m_alphaPolicy = o->m_alphaPolicy;
        m_schemeRef = o->m_schemeRef;
        return;
    }
    // A graduated source gives its first stop; the alpha-plane policy stays.
    RKInterfacePtr<IRKGfxFillGraduated> graduated;
    if (!other || !other->QueryInterface(IID_IRKGfxFillGraduated, graduated.GetVoidAddressOf()) || !graduated)
        return;
    const uint32_t* colours = nullptr;
    int32_t n = 0;
    graduated->GetColours(&colours, &n);
    m_colour = colours && n > 0 ? colours[0] : 0;
    const int32_t* refs = graduated->HasSchemeRefs() ? graduated->GetSchemeRefs() : nullptr;
    m_schemeRef = refs ? refs[0] : 0;
}

void RKGfxFillColour::Clone(RKInterfacePtr<IRKGfxFill>& out)
{
    auto* copy = new RKGfxFillColour();
    copy->CopyFrom(this);
    out.Attach(static_cast<IRKGfxFill*>(copy));
}

void RKGfxFillColour::Interpolate(RKInterfacePtr<IRKGfxFill>& out, IRKGfxFill* other, double t)
{
    auto* o = dynamic_cast<RKGfxFillColour*>(other);
    if (!o) {
        Clone(out);
        return;
    }
    auto* mix = new RKGfxFillColour();
    mix->CopyFrom(this);
    auto blend = [t](uint32_t a, uint32_t b) -> uint32_t {
        double v = std::trunc(double(a) + (double(b) - double(a)) * t);
        if (!(v == v))
            v = 0;
        // Kept to its low 8 bits, as the channel it came from.
        return static_cast<uint32_t>(static_cast<int64_t>(std::fmod(v, 4294967296.0))) & 0xFF;
    };
    uint32_t colour = 0;
    for (int shift = 0; shift < 24; shift += 8)
        colour |= blend((m_colour >> shift) & 0xFF, (o->m_colour >> shift) & 0xFF) << shift;
    mix->m_colour = colour;
    mix->m_opacity = static_cast<uint8_t>(blend(m_opacity, o->m_opacity));
    out.Attach(static_cast<IRKGfxFill*>(mix));
}

bool RKGfxFillColour::IsEqual(IRKGfxFill* other)
{
    auto* o = dynamic_cast<RKGfxFillColour*>(other);
    return RKGfxFill::IsEqual(other) && o && o->m_colour == m_colour && o->m_alphaPolicy == m_alphaPolicy &&
           o->m_schemeRef == m_schemeRef;
}

void RKGfxFillColour::CreateBrush(RKInterfacePtr<IRKGfxBrush>& out)
{
    out.Release();
    RKApp* app = RKApp::GetCurrent();
    if (!app || !app->GetSingleton(CLSID_RKGfxBrushColour, IID_IRKGfxBrush, out, nullptr, true) || !out)
        return;
    RKInterfacePtr<IRKGfxFill> self(static_cast<IRKGfxFill*>(this));
    out->SetFill(self);
}

bool RKGfxFillColour::ReadCompact(RKByteCursor& cursor)
{
    if (cursor.GetRemaining() < size_t(kCompactSize)) {
        cursor.SetFailed();
        ResetDefaults();
        RKTRACE("short compact colour fill record\n");
        return false;
    }
    cursor.Skip(8);
    m_opacity = cursor.Read8();
    m_invert = cursor.Read8();
    m_polygonPreTransformed = cursor.Read8();
    cursor.Skip(1);
    m_colour = cursor.Read32();
    m_modeValue = cursor.ReadInt32();
    m_alphaPolicy = cursor.ReadInt32();
    return true;
}

bool RKGfxFillColour::WriteCompact(RKByteCursor& cursor)
{
    if (cursor.GetRemaining() < size_t(kCompactSize)) {
        cursor.SetFailed();
        return false;
    }
    cursor.Write32(kKind);
    cursor.Write32(static_cast<uint32_t>(GetSize()));
    cursor.Write8(m_opacity);
    cursor.Write8(m_invert);
    cursor.Write8(m_polygonPreTransformed);
    cursor.Write8(0);
    cursor.Write32(m_colour);
    cursor.Write32(static_cast<uint32_t>(m_modeValue));
    cursor.Write32(static_cast<uint32_t>(m_alphaPolicy));
    return true;
}

int32_t RKGfxFillColour::GetFileSize()
{
    m_fileSize = 6 + RKGfxFill::kBaseRecordSize + 12;
    return m_fileSize;
}

bool RKGfxFillColour::WriteFile(RKByteCursor& cursor)
{
    if (cursor.GetRemaining() < size_t(m_fileSize) || m_fileSize < kFileSize) {
        cursor.SetFailed();
        return false;
    }
    cursor.Write32(static_cast<uint32_t>(m_fileSize));
    cursor.Write8(kKind);
    cursor.Write8(kVersion);
    WriteBaseRecord(cursor);
    cursor.Write32(m_colour);
    cursor.Write32(static_cast<uint32_t>(m_schemeRef));
    cursor.Write32(static_cast<uint32_t>(m_alphaPolicy));
    return true;
}

bool RKGfxFillColour::ReadFile(RKByteCursor& cursor)
{
    // Every field of a version must be present: a damaged record changes
    // nothing but the fill's return to its defaults.
    static constexpr size_t kNeeds[4] = {0, 16, 15, 19};
    uint8_t version = cursor.Read8();
    if (cursor.HasFailed()) {
        ResetDefaults();
        RKTRACE("empty colour fill record\n");
        return false;
    }
    if (version < 1 || version > 3)
        return true; // nothing more in versions this player does not know
    if (cursor.GetRemaining() < kNeeds[version]) {
        cursor.SetFailed();
        ResetDefaults();
        RKTRACE("short colour fill record, version %d\n", int(version));
        return false;
    }
    if (version == 1) {
        m_opacity = cursor.Read8();
        m_invert = cursor.Read8();
        m_polygonPreTransformed = cursor.Read8();
        cursor.Skip(1);
        m_colour = cursor.Read32();
        m_modeValue = cursor.ReadInt32();
        m_alphaPolicy = cursor.ReadInt32();
    } else {
        ReadBaseRecord(cursor);
        m_colour = cursor.Read32();
        if (version == 3)
            m_schemeRef = cursor.ReadInt32();
        m_alphaPolicy = cursor.ReadInt32();
    }
    return true;
}

int32_t RKGfxFillColour::GetSize()
{
    return m_compactForm ? GetCompactSize() : GetFileSize();
}

bool RKGfxFillColour::Write(RKByteCursor& cursor)
{
    if (m_compactForm)
        return WriteCompact(cursor);
    GetFileSize();
    return WriteFile(cursor);
}

bool RKGfxFillColour::Read(RKByteCursor& cursor)
{
    return m_compactForm ? ReadCompact(cursor) : ReadFile(cursor);
}

IRKUnknown* RKCreateGfxFillColour(void*)
{
    return static_cast<IRKGfxFill*>(new RKGfxFillColour());
}
