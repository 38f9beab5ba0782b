#include "rklib2/RKGfxLib2/RKGfxFillAlpha.h"

#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKGfxBrush.h"
#include "rklib2/RKUtil2/RKTrace.h"

bool RKGfxFillAlpha::QueryInterface(RKREFIID iid, void** out)
{
    if (iid == IID_IRKGfxFillAlpha)
        return Answer(static_cast<IRKGfxFillAlpha*>(this), out);
    return RKGfxFill::QueryInterface(iid, out);
}

void RKGfxFillAlpha::ResetDefaults()
{
    ResetBase();
    m_flip = 0;
    m_wholeArea = 0;
    m_highThreshold = 255;
    m_lowThreshold = 0;
    m_mode = RK_ALPHA_FILL_ADD;
    m_subMode = RK_ALPHA_FILL_INTERSECT;
}

void RKGfxFillAlpha::CopyFrom(IRKGfxFill* other)
{
    RKGfxFill::CopyFrom(other);
    if (auto* o = dynamic_cast<RKGfxFillAlpha*>(other); o && o != this) {
        m_flip = o->m_flip;
        m_wholeArea = o->m_wholeArea;
        m_highThreshold = o->m_highThreshold;
        m_lowThreshold = o->m_lowThreshold;
        m_mode = o->m_mode;
        m_subMode = o->m_subMode;
    }
}

void RKGfxFillAlpha::Clone(RKInterfacePtr<IRKGfxFill>& out)
{
    auto* copy = new RKGfxFillAlpha();
    copy->CopyFrom(this);
    out.Attach(static_cast<IRKGfxFill*>(copy));
}

void RKGfxFillAlpha::Interpolate(RKInterfacePtr<IRKGfxFill>& out, IRKGfxFill*, double)
{
    // Plane edits do not blend: the first fill holds through the transition.
    Clone(out);
}

bool RKGfxFillAlpha::IsEqual(IRKGfxFill* other)
{
    if (!RKGfxFill::IsEqual(other))
        return false;
    auto* o = dynamic_cast<RKGfxFillAlpha*>(other);
    return !o || (o->m_flip == m_flip && o->m_wholeArea == m_wholeArea && o->m_highThreshold == m_highThreshold &&
                  o->m_lowThreshold == m_lowThreshold && o->m_mode == m_mode && o->m_subMode == m_subMode);
}

void RKGfxFillAlpha::CreateBrush(RKInterfacePtr<IRKGfxBrush>& out)
{
    out.Release();
    RKApp* app = RKApp::GetCurrent();
    if (!app || !app->GetSingleton(CLSID_RKGfxBrushAlpha, IID_IRKGfxBrush, out, nullptr, true) || !out)
        return;
    RKInterfacePtr<IRKGfxFill> self(static_cast<IRKGfxFill*>(this));
    out->SetFill(self);
}

bool RKGfxFillAlpha::Write(RKByteCursor& cursor)
{
    if (cursor.GetRemaining() < size_t(kFileSize)) {
        cursor.SetFailed();
        return false;
    }
    cursor.Write32(uint32_t(kFileSize));
    cursor.Write8(kKind);
    cursor.Write8(kVersion);
    WriteBaseRecord(cursor);
    cursor.Write32(static_cast<uint32_t>(m_highThreshold));
    cursor.Write32(static_cast<uint32_t>(m_lowThreshold));
    cursor.Write32(static_cast<uint32_t>(m_mode));
    cursor.Write32(static_cast<uint32_t>(m_subMode));
    cursor.Write8(m_flip);
    cursor.Write8(m_wholeArea);
    return true;
}

bool RKGfxFillAlpha::Read(RKByteCursor& cursor)
{
    // Version byte, base fields and 18 own bytes; a short record leaves the
    // fill at its defaults.
    if (cursor.GetRemaining() < size_t(kFileSize - 5)) {
        cursor.SetFailed();
        ResetDefaults();
        RKTRACE("short alpha fill record\n");
        return false;
    }
    cursor.Read8(); // the version: one form only
    ReadBaseRecord(cursor);
    m_highThreshold = cursor.ReadInt32();
    m_lowThreshold = cursor.ReadInt32();
    m_mode = cursor.ReadInt32();
    m_subMode = cursor.ReadInt32();
    m_flip = cursor.Read8();
    m_wholeArea = cursor.Read8();
    return true;
}

IRKUnknown* RKCreateGfxFillAlpha(void*)
{
    return static_cast<IRKGfxFill*>(new RKGfxFillAlpha());
}
