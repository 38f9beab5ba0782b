#include "rklib2/RKVector/RKVectorProperties.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"

namespace RKVectorPropertiesDetail {

float ReadFloat(RKByteCursor& cursor)
{
    return std::bit_cast<float>(cursor.Read32());
}

void WriteFloat(RKByteCursor& cursor, float value)
{
    cursor.Write32(std::bit_cast<uint32_t>(value));
}

// A 32-bit value at the cursor, which does not move.
bool Peek32(const RKByteCursor& cursor, size_t at, uint32_t& out)
{
    if (cursor.GetRemaining() < at + 4)
        return false;
    RKByteCursor copy = cursor;
    copy.Skip(at);
    out = copy.Read32();
    return true;
}

// The class a stored fill kind names, or null.
const RKGUID* FillClassOf(uint32_t kind, bool legacy)
{
    switch (kind) {
    case 1:
        return &CLSID_RKGfxFillColour;
    case 2:
        return &CLSID_RKGfxFillGraduated;
    case 3:
        return legacy ? nullptr : &CLSID_RKGfxFillAlpha;
    default:
        return nullptr;
    }
}

template <class T>
bool Create(RKREFCLSID classId, RKREFIID iid, RKInterfacePtr<T>& out)
{
    out.Release();
    RKApp* app = RKApp::GetCurrent();
    return app && app->CreateInstance(classId, iid, out) && out;
}

RKInterfacePtr<IRKFileBuffer> FileBufferOf(IRKUnknown* object)
{
    RKInterfacePtr<IRKFileBuffer> buffer;
    if (object)
        object->QueryInterface(IID_IRKFileBuffer, buffer.GetVoidAddressOf());
    return buffer;
}

template <class T>
RKInterfacePtr<T> Query(IRKUnknown* object, RKREFIID iid)
{
    RKInterfacePtr<T> p;
    if (object)
        object->QueryInterface(iid, p.GetVoidAddressOf());
    return p;
}

// Fills are equal when both are absent or this one says so.
bool FillsEqual(IRKGfxFill* a, IRKGfxFill* b)
{
    if (!a || !b)
        return a == b;
    return a->IsEqual(b);
}

bool StylesEqual(IRKVectorPenStyle* a, IRKVectorPenStyle* b)
{
    if (!a || !b)
        return a == b;
    return a->IsEqual(b);
}

// Takes the other's fill as CopyFrom does: empty, a clone, or this fill's
// own copy of the values.
void CopyFill(RKInterfacePtr<IRKGfxFill>& mine, IRKGfxFill* theirs)
{
    if (!theirs) {
        mine.Release();
        return;
    }
    if (mine.Get() == theirs)
        return;
    if (!mine) {
        theirs->Clone(mine);
        return;
    }
    mine->CopyFrom(theirs);
}

// Size of a part as written: the object's block, or 4 for the absent
// object's 32-bit 0.
int32_t PartSize(IRKFileBuffer* part)
{
    if (!part)
        return 4;
    const int32_t size = part->GetSize();
    return size >= 5 ? size : 4;
}

// Writes one part; the part's own block must be exactly its size.
bool WritePart(RKByteCursor& cursor, IRKFileBuffer* part)
{
    const int32_t size = PartSize(part);
    if (size == 4)
        return cursor.Write32(0);
    RKByteCursor sub = cursor.Sub(size_t(size));
    if (sub.GetRemaining() < size_t(size) || !part->Write(sub) || sub.GetPosition() != cursor.GetPosition() + size) {
        cursor.SetFailed();
        return false;
    }
    return cursor.Skip(size_t(size));
}

} // namespace RKVectorPropertiesDetail

using namespace RKVectorPropertiesDetail;

// ---------------------------------------------------------------- brush

bool RKVectorBrushProperties::QueryInterface(RKREFIID iid, void** out)
{
    if (iid == IID_IRKVectorBrushProperties)
        return Answer(static_cast<IRKVectorBrushProperties*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

void RKVectorBrushProperties::CopyFrom(RKInterfacePtr<IRKVectorBrushProperties>& other)
{
    if (!other || other.Get() == static_cast<IRKVectorBrushProperties*>(this))
        return;
    CopyFill(m_fill, other->GetFillReference().Get());
}

RKInterfacePtr<IRKVectorBrushProperties> RKVectorBrushProperties::Clone()
{
    RKInterfacePtr<IRKVectorBrushProperties> copy;
    copy.Attach(static_cast<IRKVectorBrushProperties*>(new RKVectorBrushProperties()));
    RKInterfacePtr<IRKVectorBrushProperties> self(static_cast<IRKVectorBrushProperties*>(this));
    copy->CopyFrom(self);
    return copy;
}

RKInterfacePtr<IRKVectorBrushProperties> RKVectorBrushProperties::Interpolate(
    RKInterfacePtr<IRKVectorBrushProperties>& other, double t)
{
    RKInterfacePtr<IRKVectorBrushProperties> mix;
    mix.Attach(static_cast<IRKVectorBrushProperties*>(new RKVectorBrushProperties()));
    if (m_fill && other) {
        RKInterfacePtr<IRKGfxFill> theirs = other->GetFill();
        if (theirs) {
            RKInterfacePtr<IRKGfxFill> blended;
            m_fill->Interpolate(blended, theirs.Get(), t);
            mix->SetFill(blended);
        }
    }
    return mix;
}

bool RKVectorBrushProperties::IsEqual(IRKVectorBrushProperties* other)
{
    auto* o = dynamic_cast<RKVectorBrushProperties*>(other);
    if (!o)
        return false;
    return FillsEqual(m_fill.Get(), o->m_fill.Get());
}

// ------------------------------------------------------------------ pen

RKVectorPenProperties2::~RKVectorPenProperties2()
{
    m_fill.Release();
    m_style.Release();
}

bool RKVectorPenProperties2::QueryInterface(RKREFIID iid, void** out)
{
    if (iid == IID_IRKVectorPenProperties2)
        return Answer(static_cast<IRKVectorPenProperties2*>(this), out);
    if (iid == IID_IRKVectorPenProperties)
        return Answer(static_cast<IRKVectorPenProperties*>(this), out);
    if (iid == IID_IRKFileBuffer)
        return Answer(static_cast<IRKFileBuffer*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

bool RKVectorPenProperties2::IsEqual(IRKUnknown* other)
{
    RKInterfacePtr<IRKVectorPenProperties2> o = Query<IRKVectorPenProperties2>(other, IID_IRKVectorPenProperties2);
    if (!o)
        return false;
    return FillsEqual(m_fill.Get(), o->GetFillReference().Get()) &&
           StylesEqual(m_style.Get(), o->GetStyle()) && m_mitreExtra == o->GetMitreExtra() &&
           m_width == o->GetWidth() && m_joinKind == o->GetJoinKind();
}

void RKVectorPenProperties2::CopyFrom(IRKUnknown* other)
{
    RKInterfacePtr<IRKVectorPenProperties2> o = Query<IRKVectorPenProperties2>(other, IID_IRKVectorPenProperties2);
    if (!o || o.Get() == static_cast<IRKVectorPenProperties2*>(this))
        return;
    m_width = o->GetWidth();
    m_mitreExtra = o->GetMitreExtra();
    m_joinKind = o->GetJoinKind();
    CopyFill(m_fill, o->GetFillReference().Get());
    IRKVectorPenStyle* theirs = o->GetStyle();
    if (!theirs)
        m_style.Release();
    else if (m_style.Get() != theirs) {
        if (!m_style)
            theirs->Clone(m_style);
        else
            m_style->CopyFrom(theirs);
    }
}

RKInterfacePtr<IRKVectorPenProperties> RKVectorPenProperties2::Clone()
{
    auto* copy = new RKVectorPenProperties2();
    RKInterfacePtr<IRKVectorPenProperties> out;
    out.Attach(static_cast<IRKVectorPenProperties*>(copy));
    copy->CopyFrom(static_cast<IRKVectorPenProperties*>(this));
    return out;
}

RKInterfacePtr<IRKVectorPenProperties> RKVectorPenProperties2::Interpolate(
    RKInterfacePtr<IRKVectorPenProperties>& other, double t)
{
    auto* mix = new RKVectorPenProperties2();
    RKInterfacePtr<IRKVectorPenProperties> out;
    out.Attach(static_cast<IRKVectorPenProperties*>(mix));
    mix->CopyFrom(static_cast<IRKVectorPenProperties*>(this));
    if (!other)
        return out;
    const double w = m_width;
    mix->m_width = static_cast<float>(w + (double(other->GetWidth()) - w) * t);
    RKInterfacePtr<IRKGfxFill> theirs = other->GetFill();
    if (m_fill && theirs) {
        RKInterfacePtr<IRKGfxFill> blended;
        m_fill->Interpolate(blended, theirs.Get(), t);
        mix->m_fill = blended.Get();
    }
    return out;
}

float RKVectorPenProperties2::GetHalfExtent()
{
    const float r = m_width * 0.5f;
    if (m_joinKind == kRKJoinMitre)
        return r + m_mitreExtra;
    if (!m_style || m_style->GetDecorationFlags() == 0)
        return r;
    float w = m_width;
    if (m_style->GetStampItem()) {
        // A divisor that cannot divide leaves the width as it is.
        const float divisor = m_style->GetStampDivisor();
        if (divisor != 0.0f && std::isfinite(divisor))
            w = w / divisor;
    }
    IRKVectorPenItem* decoration = m_style->GetDecorationItem();
    const float b = decoration ? decoration->GetItemSize() * w * 0.5f : 0.0f;
    return b > r ? b : r;
}

bool RKVectorPenProperties2::IsDifferent(IRKUnknown* other)
{
    if (!other)
        return true;
    RKInterfacePtr<IRKVectorPenProperties> o = Query<IRKVectorPenProperties>(other, IID_IRKVectorPenProperties);
    if (!o)
        return false;
    return !IsEqual(other);
}

void RKVectorPenProperties2::SetDashedStyle()
{
    if (!m_style)
        return;
    const float length = 2.0f * m_width;
    m_style->SetSimpleDash(length, 0.0f, 0);
}

void RKVectorPenProperties2::SetLegacyFormat(bool on)
{
    m_legacyFormat = on;
    if (m_style)
        m_style->SetLegacyFormat(on);
    if (m_fill)
        m_fill->SetCompactForm(on ? 1 : 0);
}

int32_t RKVectorPenProperties2::GetSize()
{
    return m_legacyFormat ? LegacyGetSize() : CurrentGetSize();
}

bool RKVectorPenProperties2::Write(RKByteCursor& cursor)
{
    return m_legacyFormat ? LegacyWrite(cursor) : CurrentWrite(cursor);
}

bool RKVectorPenProperties2::Read(RKByteCursor& cursor)
{
    return m_legacyFormat ? LegacyRead(cursor) : CurrentRead(cursor);
}

int32_t RKVectorPenProperties2::LegacyGetSize()
{
    return CurrentGetSize();
}

bool RKVectorPenProperties2::LegacyWrite(RKByteCursor& cursor)
{
    return CurrentWrite(cursor);
}

int32_t RKVectorPenProperties2::CurrentGetSize()
{
    // The current block holds the current blocks of its parts.
    if (m_fill)
        m_fill->SetCompactForm(0);
    if (m_style)
        m_style->SetLegacyFormat(false);
    RKInterfacePtr<IRKFileBuffer> fill = FileBufferOf(m_fill.Get());
    const int64_t size = int64_t(kCurrentFixedSize) + PartSize(fill.Get()) + PartSize(m_style.Get());
    m_blockSize = size > INT32_MAX ? 0 : uint32_t(size);
    return int32_t(m_blockSize);
}

bool RKVectorPenProperties2::CurrentWrite(RKByteCursor& cursor)
{
    const int32_t size = CurrentGetSize();
    if (size < kCurrentFixedSize + 8 || cursor.GetRemaining() < size_t(size)) {
        cursor.SetFailed();
        return false;
    }
    RKInterfacePtr<IRKFileBuffer> fill = FileBufferOf(m_fill.Get());
    cursor.Write32(m_blockSize);
    cursor.Write8(kBlockKind);
    cursor.Write8(kBlockVersion);
    WriteFloat(cursor, m_width);
    WriteFloat(cursor, m_mitreExtra);
    cursor.Write32(static_cast<uint32_t>(m_joinKind));
    return WritePart(cursor, fill.Get()) && WritePart(cursor, m_style.Get());
}

bool RKVectorPenProperties2::CurrentRead(RKByteCursor& cursor)
{
    // Version, width, mitre extra, corner kind.
    if (cursor.GetRemaining() < 13) {
        cursor.SetFailed();
        return false;
    }
    cursor.Read8();
    m_width = ReadFloat(cursor);
    m_mitreExtra = ReadFloat(cursor);
    m_joinKind = cursor.ReadInt32();
    if (m_joinKind < kRKJoinNone || m_joinKind > kRKJoinMitre)
        m_joinKind = kRKJoinRound;

    // Each part is its 32-bit size (0: absent, 4 bytes) and then a kind
    // byte; a size that cannot hold its header or runs past the data stops
    // the reading, keeping what was read.
    auto partSize = [&cursor](uint32_t& size) {
        size = 0;
        const size_t rest = cursor.GetRemaining();
        if (rest < 4) {
            cursor.SetFailed();
            return false;
        }
        size = cursor.Read32();
        if (size != 0 && (size < 5 || size > rest)) {
            cursor.SetFailed();
            return false;
        }
        return true;
    };

    uint32_t size = 0;
    if (!partSize(size))
        return false;
    if (size != 0) {
        const uint8_t kind = cursor.Read8();
        // A part of a kind no fill has is stepped over; the fill that the
        // pen holds does not read it.
        if (const RKGUID* fillClass = FillClassOf(kind, false)) {
            if (Create(*fillClass, IID_IRKGfxFill, m_fill)) {
                RKInterfacePtr<IRKFileBuffer> fill = FileBufferOf(m_fill.Get());
                RKByteCursor body = cursor.Sub(size - 5);
                if (fill)
                    fill->Read(body);
            }
        }
        cursor.Skip(size - 5);
    }

    if (!partSize(size))
        return false;
    if (size != 0) {
        cursor.Read8();
        if (Create(CLSID_RKVectorPenStyle, IID_IRKVectorPenStyle, m_style)) {
            RKByteCursor body = cursor.Sub(size - 5);
            m_style->Read(body);
        }
        cursor.Skip(size - 5);
    }
    return true;
}

bool RKVectorPenProperties2::LegacyRead(RKByteCursor& cursor)
{
    const size_t rest = cursor.GetRemaining();
    uint32_t size = 0;
    if (!Peek32(cursor, 0, size) || size < uint32_t(kLegacyFixedSize) || size > rest) {
        cursor.SetFailed();
        return false;
    }
    // Everything is read inside the block; the cursor then moves to its end.
    RKByteCursor block = cursor.Sub(size);
    block.Skip(8); // block size, version word
    m_width = ReadFloat(block);
    m_mitreExtra = ReadFloat(block);
    m_joinKind = block.ReadInt32();

    uint32_t kind = 0;
    bool ok = Peek32(block, 0, kind);
    if (ok) {
        if (const RKGUID* fillClass = FillClassOf(kind, true)) {
            if (Create(*fillClass, IID_IRKGfxFill, m_fill)) {
                RKInterfacePtr<IRKFileBuffer> fill = FileBufferOf(m_fill.Get());
                m_fill->SetCompactForm(1);
                if (fill)
                    fill->Read(block);
            }
        } else {
            // Not a fill: stepped over by its size word, counted from the
            // kind word; the older writers' "-1, 0" for no fill is the two
            // words alone.
            uint32_t step = 0;
            ok = Peek32(block, 4, step);
            if (ok) {
                step = step < 8 ? 8 : step;
                ok = block.Skip(step);
            }
        }
    }
    if (ok && block.GetRemaining() > 0) {
        if (Create(CLSID_RKVectorPenStyle, IID_IRKVectorPenStyle, m_style)) {
            m_style->SetLegacyFormat(true);
            m_style->Read(block);
        }
    }
    cursor.Skip(size);
    return ok;
}

IRKUnknown* RKCreateVectorBrushProperties(void*)
{
    return static_cast<IRKVectorBrushProperties*>(new RKVectorBrushProperties());
}

IRKUnknown* RKCreateVectorPenProperties2(void*)
{
    return static_cast<IRKVectorPenProperties2*>(new RKVectorPenProperties2());
}
