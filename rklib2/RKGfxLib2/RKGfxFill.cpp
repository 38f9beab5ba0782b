#include "rklib2/RKGfxLib2/RKGfxFill.h"

bool RKGfxFill::QueryInterface(RKREFIID iid, void** out)
{
    if (iid == IID_IRKGfxFill)
        return Answer(static_cast<IRKGfxFill*>(this), out);
    if (iid == IID_IRKFileBuffer)
        return Answer(static_cast<IRKFileBuffer*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

void RKGfxFill::ResetBase()
{
    m_opacity = 255;
    m_invert = 0;
    m_polygonPreTransformed = 0;
    m_modeValue = 0;
    m_storedValue = 0;
}

bool RKGfxFill::ReadCompact(RKByteCursor& cursor)
{
    if (cursor.GetRemaining() < 3) {
        cursor.SetFailed();
        return false;
    }
    m_opacity = cursor.Read8();
    m_invert = cursor.Read8();
    m_polygonPreTransformed = cursor.Read8();
    return true;
}

void RKGfxFill::CopyFrom(IRKGfxFill* other)
{
    auto* o = dynamic_cast<RKGfxFill*>(other);
    if (!o || o == this)
        return;
    m_opacity = o->m_opacity;
    m_invert = o->m_invert;
    m_polygonPreTransformed = o->m_polygonPreTransformed;
    m_modeValue = o->m_modeValue;
    m_storedValue = o->m_storedValue;
    m_opacityLocked = o->m_opacityLocked;
}

bool RKGfxFill::IsEqual(IRKGfxFill* other)
{
    auto* o = dynamic_cast<RKGfxFill*>(other);
    return o && o->m_storedValue == m_storedValue && o->m_opacity == m_opacity;
}

bool RKGfxFill::WriteBaseRecord(RKByteCursor& cursor)
{
    if (cursor.GetRemaining() < size_t(kBaseRecordSize)) {
        cursor.SetFailed();
        return false;
    }
    cursor.Write8(m_opacity);
    cursor.Write8(m_invert);
    cursor.Write8(m_polygonPreTransformed);
    cursor.Write32(static_cast<uint32_t>(m_storedValue));
    return true;
}

bool RKGfxFill::ReadBaseRecord(RKByteCursor& cursor)
{
    if (cursor.GetRemaining() < size_t(kBaseRecordSize)) {
        cursor.SetFailed();
        return false;
    }
    m_opacity = cursor.Read8();
    m_invert = cursor.Read8();
    m_polygonPreTransformed = cursor.Read8();
    m_storedValue = cursor.ReadInt32();
    return true;
}

bool RKGfxFill::Write(RKByteCursor& cursor)
{
    return WriteBaseRecord(cursor);
}

bool RKGfxFill::Read(RKByteCursor& cursor)
{
    return ReadBaseRecord(cursor);
}
