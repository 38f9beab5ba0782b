#include "rklib2/RKVector/RKVectorPenStyle.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/RKSysFileFind.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKFile2/IRKFileExternal.h"
#include "rklib2/RKFile2/IRKFileRead.h"
#include "rklib2/RKFile2/IRKFileStreamWrite.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKVectorFile.h"
#include "rklib2/RKVector/IRKPolylineImporter.h"
#include "rklib2/RKVector/RKPolygon.h"
#include "rklib2/RKFile2/RKWin32File.h"
#include "rklib2/RKUtil2/RKTrace.h"
#include "rklib2/RKVector/RKVectorPenItem.h"

namespace RKVectorPenStyleDetail {

constexpr float kStylePi = 3.1415927f;
constexpr float kStyleTwoPi = 6.2831855f;
constexpr float kStyleHalfPi = 1.5707964f;
constexpr float kStyleThreeHalfPi = 4.712389f;

float StyleReadFloat(RKByteCursor& cursor)
{
    return std::bit_cast<float>(cursor.Read32());
}

void StyleWriteFloat(RKByteCursor& cursor, float value)
{
    cursor.Write32(std::bit_cast<uint32_t>(value));
}

// The class of a stored item kind, or null.
const RKGUID* ItemClassOf(uint32_t kind)
{
    switch (kind) {
    case 1:
        return &CLSID_RKVectorPenItemPolygon;
    case 2:
        return &CLSID_RKVectorPenItemSingleContour;
    case 3:
        return &CLSID_RKVectorPenItemKind3;
    case 4:
        return &CLSID_RKVectorPenItemKind4;
    default:
        return nullptr;
    }
}

// Releases the item and makes a new one of the class; false when no
// module makes it (the item then stays empty).
bool CreateItem(RKREFCLSID classId, RKInterfacePtr<IRKVectorPenItem>& item)
{
    item.Release();
    RKApp* app = RKApp::GetCurrent();
    return app && app->CreateInstance(classId, IID_IRKVectorPenItem, item) && item;
}

void CloneItem(IRKVectorPenItem* source, RKInterfacePtr<IRKVectorPenItem>& out)
{
    out.Release();
    if (source)
        source->Clone(out);
}

int32_t ItemPartSize(IRKVectorPenItem* item, bool stored)
{
    if (!stored || !item)
        return 4;
    const int32_t size = item->GetSize();
    return size >= 5 ? size : 4;
}

bool WriteItemPart(RKByteCursor& cursor, IRKVectorPenItem* item, bool stored)
{
    const int32_t size = ItemPartSize(item, stored);
    if (size == 4)
        return cursor.Write32(0);
    RKByteCursor sub = cursor.Sub(size_t(size));
    if (sub.GetRemaining() < size_t(size) || !item->Write(sub) || sub.GetPosition() != cursor.GetPosition() + size) {
        cursor.SetFailed();
        return false;
    }
    return cursor.Skip(size_t(size));
}

// count floats from the cursor, or false when the data is shorter.
bool ReadDashes(RKByteCursor& cursor, uint32_t count, std::vector<float>& out)
{
    if (cursor.GetRemaining() / 4 < count) {
        cursor.SetFailed();
        return false;
    }
    out.assign(count, 0.0f);
    for (uint32_t i = 0; i < count; ++i)
        out[i] = StyleReadFloat(cursor);
    return true;
}

} // namespace RKVectorPenStyleDetail

using namespace RKVectorPenStyleDetail;

RKVectorPenStyle::~RKVectorPenStyle()
{
    m_extra.Release();
    m_decoration.Release();
    m_stamp.Release();
}

bool RKVectorPenStyle::QueryInterface(RKREFIID iid, void** out)
{
    if (iid == IID_IRKVectorPenStyle)
        return Answer(static_cast<IRKVectorPenStyle*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

void RKVectorPenStyle::Initialise(RKString& name, const uint32_t& kind, const float* lengths, uint32_t count,
                                  const float& offset, uint32_t units)
{
    m_name = name;
    m_kind = kind;
    SetDashes(lengths, count, offset, units);
}

float RKVectorPenStyle::GetDecorationAngle(const float* xs, const float* ys, int32_t index, int32_t pointCount,
                                           int32_t mode)
{
    if (m_decorationFlags == 0 || !xs || !ys)
        return 0.0f;
    // The neighbours must exist (within the count when one is given).
    const int32_t before = mode == 1 ? index : index - 1;
    const int32_t after = mode == 2 ? index : index + 1;
    if (mode < 1 || mode > 3 || before < 0 || (pointCount > 0 && after >= pointCount))
        return 0.0f;
    const float dx = xs[after] - xs[before];
    const float dy = ys[after] - ys[before];
    if (dx == 0.0f)
        return dy < 0.0f ? kStylePi : 0.0f;
    if (dy == 0.0f)
        return dx > 0.0f ? kStyleHalfPi : kStyleThreeHalfPi;
    const float a = std::atan(dx / dy);
    if (dy < 0.0f)
        return a + kStylePi;
    return dx > 0.0f ? a : a + kStyleTwoPi;
}

void RKVectorPenStyle::SetDecorationSize(const float& size)
{
    if (m_decorationFlags != 0 && m_decoration)
        m_decoration->SetItemSize(size);
}

float RKVectorPenStyle::GetDecorationSize()
{
    if (m_decorationFlags != 0 && m_decoration)
        return m_decoration->GetItemSize();
    return 1.0f;
}

void RKVectorPenStyle::GetDashes(float** lengths, uint32_t* count)
{
    if (lengths)
        *lengths = m_dashes.empty() ? nullptr : m_dashes.data();
    if (count)
        *count = uint32_t(m_dashes.size());
}

void RKVectorPenStyle::SetSimpleDash(const float& length, float offset, uint32_t units)
{
    m_dashes = {length, -length};
    m_dashOffset = offset;
    m_dashUnits = units;
}

void RKVectorPenStyle::SetDashes(const float* lengths, uint32_t count, const float& offset, uint32_t units)
{
    m_dashOffset = offset;
    m_dashUnits = units;
    if (!lengths)
        count = 0;
    m_dashes.assign(lengths, lengths + count);
}

void RKVectorPenStyle::GetDashPattern(const float** lengths, uint32_t* count, float* offset, const float& width,
                                      uint32_t units)
{
    const uint32_t n = uint32_t(m_dashes.size());
    if (count)
        *count = n;
    const float* stored = n ? m_dashes.data() : nullptr;
    // Units other than absolute and relative are handed out as stored.
    if (units == m_dashUnits || m_dashUnits > 1) {
        if (lengths)
            *lengths = stored;
        if (offset)
            *offset = m_dashOffset;
        return;
    }
    m_scaled.assign(n, 0.0f);
    float factor = width;
    if (m_dashUnits == 0)
        factor = float(1.0 / double(width));
    for (uint32_t i = 0; i < n; ++i)
        m_scaled[i] = factor * m_dashes[i];
    if (offset)
        *offset = m_dashUnits == 0 ? factor * m_dashOffset : m_dashOffset * width;
    if (lengths)
        *lengths = n ? m_scaled.data() : nullptr;
}

bool RKVectorPenStyle::IsEqual(IRKVectorPenStyle* other)
{
    auto* o = dynamic_cast<RKVectorPenStyle*>(other);
    if (!o)
        return false;
    if (m_patternTag != o->m_patternTag || m_startTag != o->m_startTag || m_endTag != o->m_endTag ||
        m_dashes.size() != o->m_dashes.size() || m_dashOffset != o->m_dashOffset ||
        m_stampDivisor != o->m_stampDivisor || m_decorationFlags != o->m_decorationFlags || m_kind != o->m_kind)
        return false;
    if (!m_dashes.empty() && std::memcmp(m_dashes.data(), o->m_dashes.data(), m_dashes.size() * 4) != 0)
        return false;
    if (m_stamp && !m_stamp->IsEqual(o->m_stamp.Get()))
        return false;
    if (m_extra && !m_extra->IsEqual(o->m_extra.Get()))
        return false;
    if (m_decoration && !m_decoration->IsEqual(o->m_decoration.Get()))
        return false;
    return true;
}

void RKVectorPenStyle::CopyFrom(IRKVectorPenStyle* other)
{
    auto* o = dynamic_cast<RKVectorPenStyle*>(other);
    if (!o || o == this)
        return;
    CopyPatternFrom(o);
    CloneItem(o->m_decoration.Get(), m_decoration);
    m_decorationFlags = o->m_decorationFlags;
    m_startTag = o->m_startTag;
    m_endTag = o->m_endTag;
}

void RKVectorPenStyle::Clone(RKInterfacePtr<IRKVectorPenStyle>& out)
{
    auto* copy = new RKVectorPenStyle();
    out.Attach(static_cast<IRKVectorPenStyle*>(copy));
    copy->CopyFrom(this);
}

void RKVectorPenStyle::CopyPatternFrom(IRKVectorPenStyle* other)
{
    auto* o = dynamic_cast<RKVectorPenStyle*>(other);
    if (!o || o == this)
        return;
    m_scaled.clear();
    if (o->m_kind & kDashKinds)
        m_dashes = o->m_dashes;
    else
        m_dashes.clear();
    m_kind = o->m_kind;
    m_extraKind = o->m_extraKind;
    m_dashUnits = o->m_dashUnits;
    m_filePath = o->m_filePath;
    m_name = o->m_name;
    m_fileVersion = o->m_fileVersion;
    m_patternTag = o->m_patternTag;
    m_dashOffset = o->m_dashOffset;
    m_stampDivisor = o->m_stampDivisor;
    CloneItem(o->m_stamp.Get(), m_stamp);
    CloneItem(o->m_extra.Get(), m_extra);
}

void RKVectorPenStyle::MakeDecorationLike(IRKVectorPenItem* model)
{
    if (m_decoration)
        return;
    m_decoration.Attach(static_cast<IRKVectorPenItem*>(new RKVectorPenItemPolygon()));
    m_decoration->CopyParameters(model);
}

void RKVectorPenStyle::CopyStartDecorationFrom(IRKVectorPenStyle* other)
{
    auto* o = dynamic_cast<RKVectorPenStyle*>(other);
    RKInterfacePtr<IRKUnknown> figure;
    if (o && o->m_decoration && (o->m_decorationFlags & 1))
        o->m_decoration->GetPolygon(figure, 0);
    if (figure) {
        MakeDecorationLike(o->m_decoration.Get());
        if (m_decorationFlags & 1)
            m_decoration->SetPolygon(0, figure);
        else
            m_decoration->InsertPolygon(0, figure);
        m_decorationFlags |= 1;
    } else {
        if (m_decorationFlags & 2) {
            if ((m_decorationFlags & 1) && m_decoration)
                m_decoration->RemovePolygon(0);
        } else {
            m_decoration.Release();
        }
        m_decorationFlags &= ~1u;
    }
    if (o)
        m_startTag = o->m_startTag;
}

void RKVectorPenStyle::CopyEndDecorationFrom(IRKVectorPenStyle* other)
{
    auto* o = dynamic_cast<RKVectorPenStyle*>(other);
    RKInterfacePtr<IRKUnknown> figure;
    if (o && o->m_decoration && (o->m_decorationFlags & 2))
        o->m_decoration->GetPolygon(figure, (o->m_decorationFlags & 1) ? 1 : 0);
    const uint32_t j = (m_decorationFlags & 1) ? 1 : 0;
    if (figure) {
        MakeDecorationLike(o->m_decoration.Get());
        if (m_decorationFlags & 2)
            m_decoration->SetPolygon(j, figure);
        else
            m_decoration->InsertPolygon(j, figure);
        m_decorationFlags |= 2;
    } else {
        if (m_decorationFlags & 1) {
            if (m_decoration)
                m_decoration->RemovePolygon(j);
        } else {
            m_decoration.Release();
        }
        m_decorationFlags &= ~2u;
    }
    if (o)
        m_endTag = o->m_endTag;
}

// ------------------------------------------------------------- blocks

int32_t RKVectorPenStyle::GetSize()
{
    return m_legacyFormat ? LegacyGetSize() : CurrentGetSize();
}

bool RKVectorPenStyle::Write(RKByteCursor& cursor)
{
    return m_legacyFormat ? LegacyWrite(cursor) : CurrentWrite(cursor);
}

bool RKVectorPenStyle::Read(RKByteCursor& cursor)
{
    return m_legacyFormat ? LegacyRead(cursor) : CurrentRead(cursor);
}

int32_t RKVectorPenStyle::CurrentGetSize()
{
    const int64_t size = int64_t(kCurrentFixedSize) + 4 * int64_t(m_dashes.size()) +
                         ItemPartSize(m_stamp.Get(), (m_kind & kStampKinds) != 0) +
                         ItemPartSize(m_decoration.Get(), m_decorationFlags != 0) +
                         ItemPartSize(m_extra.Get(), m_extraKind == kStoredExtraKind);
    m_blockSize = size > INT32_MAX ? 0 : uint32_t(size);
    return int32_t(m_blockSize);
}

bool RKVectorPenStyle::CurrentWrite(RKByteCursor& cursor)
{
    const int32_t size = CurrentGetSize();
    if (size < kCurrentFixedSize || cursor.GetRemaining() < size_t(size)) {
        cursor.SetFailed();
        return false;
    }
    cursor.Write32(m_blockSize);
    cursor.Write8(kBlockKind);
    cursor.Write8(kBlockVersion);
    cursor.Write32(uint32_t(m_dashes.size()));
    for (float d : m_dashes)
        StyleWriteFloat(cursor, d);
    cursor.Write32(m_dashUnits);
    StyleWriteFloat(cursor, m_dashOffset);
    StyleWriteFloat(cursor, m_stampDivisor);
    cursor.Write32(m_kind);
    if (!WriteItemPart(cursor, m_stamp.Get(), (m_kind & kStampKinds) != 0))
        return false;
    cursor.Write32(m_decorationFlags);
    if (!WriteItemPart(cursor, m_decoration.Get(), m_decorationFlags != 0))
        return false;
    cursor.Write32(m_extraKind);
    if (!WriteItemPart(cursor, m_extra.Get(), m_extraKind == kStoredExtraKind))
        return false;
    cursor.Write32(uint32_t(m_patternTag));
    cursor.Write32(uint32_t(m_startTag));
    return cursor.Write32(uint32_t(m_endTag));
}

bool RKVectorPenStyle::CurrentRead(RKByteCursor& cursor)
{
    // Version and dash count.
    if (cursor.GetRemaining() < 5) {
        cursor.SetFailed();
        return false;
    }
    const uint8_t version = cursor.Read8();
    const uint32_t count = cursor.Read32();
    if (!ReadDashes(cursor, count, m_dashes))
        return false;
    m_scaled.clear();
    if (cursor.GetRemaining() < (version > 1 ? 12u : 8u)) {
        cursor.SetFailed();
        return false;
    }
    m_dashUnits = cursor.Read32();
    m_dashOffset = StyleReadFloat(cursor);
    if (version > 1)
        m_stampDivisor = StyleReadFloat(cursor);

    // Each kind word, then its item part: 32-bit size (0: none, 4 bytes) and
    // a kind byte; a size that cannot hold its header or runs past the data
    // stops the reading, keeping what was read.
    struct Part {
        uint32_t* word;
        RKInterfacePtr<IRKVectorPenItem>* item;
    };
    const Part parts[3] = {{&m_kind, &m_stamp}, {&m_decorationFlags, &m_decoration}, {&m_extraKind, &m_extra}};
    for (const Part& part : parts) {
        if (cursor.GetRemaining() < 8) {
            cursor.SetFailed();
            return false;
        }
        *part.word = cursor.Read32();
        const size_t rest = cursor.GetRemaining();
        const uint32_t size = cursor.Read32();
        if (size == 0)
            continue;
        if (size < 5 || size > rest) {
            cursor.SetFailed();
            return false;
        }
        const uint8_t kind = cursor.Read8();
        // Only a new item reads the part; a part of another kind is
        // stepped over.
        if (const RKGUID* itemClass = ItemClassOf(kind)) {
            if (CreateItem(*itemClass, *part.item)) {
                RKByteCursor body = cursor.Sub(size - 5);
                (*part.item)->Read(body);
            }
        }
        cursor.Skip(size - 5);
    }
    if (version >= 3) {
        if (cursor.GetRemaining() < 12) {
            cursor.SetFailed();
            return false;
        }
        m_patternTag = cursor.ReadInt32();
        m_startTag = cursor.ReadInt32();
        m_endTag = cursor.ReadInt32();
    }
    return true;
}

bool RKVectorPenStyle::LegacyRead(RKByteCursor& cursor)
{
    // Version word, size word, kind, count.
    if (cursor.GetRemaining() < 16) {
        cursor.SetFailed();
        return false;
    }
    cursor.Skip(8);
    m_kind = cursor.Read32();
    const uint32_t count = cursor.Read32();
    if (!ReadDashes(cursor, count, m_dashes))
        return false;
    m_scaled.clear();
    if (cursor.GetRemaining() < 12) {
        cursor.SetFailed();
        return false;
    }
    m_dashUnits = cursor.Read32();
    m_dashOffset = StyleReadFloat(cursor);
    const uint32_t kind = cursor.Read32();
    if (const RKGUID* itemClass = ItemClassOf(kind)) {
        if (CreateItem(*itemClass, m_stamp))
            return m_stamp->Read(cursor);
    }
    return true;
}

// ------------------------------------------------------- style files

bool RKVectorPenStyle::ReadFileBody(IRKFileRead* file, uint32_t fileSize)
{
    uint32_t version = 0;
    if (!file->ReadExact(&version, 4))
        return false;
    m_fileVersion = version;
    if (version != kFileVersion)
        return true;
    uint32_t length = 0;
    if (!file->ReadExact(&length, 4) || length > fileSize)
        return false;
    std::unique_ptr<char[]> name(new char[size_t(length) + 1]);
    if (!file->ReadExact(name.get(), length))
        return false;
    name[length] = 0;
    m_name = name.get();
    uint32_t kind = 0, count = 0;
    if (!file->ReadExact(&kind, 4))
        return false;
    m_kind = kind;
    if (!file->ReadExact(&count, 4) || count > fileSize / 4)
        return false;
    std::vector<float> dashes(count);
    if (count && !file->ReadExact(dashes.data(), count * 4))
        return false;
    m_dashes = std::move(dashes);
    m_scaled.clear();
    return true;
}

bool RKVectorPenStyle::ReadFile(const char* path)
{
    m_filePath = path ? path : "";
    RKApp* app = RKApp::GetCurrent();
    RKInterfacePtr<IRKFileRead> file;
    if (!app || !app->CreateInstance(CLSID_RKWin32File, IID_IRKFileRead, file) || !file)
        return false;
    RKInterfacePtr<IRKFileExternal> external;
    if (!file.QueryInto(IID_IRKFileExternal, external) || !external)
        return false;
    external->SetPath(m_filePath);
    if (!external->Open(RK_OPEN_READ))
        return false;
    bool ok = false;
    try {
        ok = ReadFileBody(file.Get(), external->GetSize());
    } catch (const RKFileNonFatalException&) {
        ok = false;
    }
    external->Close();
    return ok;
}

bool RKVectorPenStyle::WriteFile(const char* folder)
{
    // The name names a file in the folder: no separators, drive colons or
    // parent steps.
    const char* name = m_name.GetText();
    if (std::strpbrk(name, "/\\:") || std::strstr(name, ".."))
        return false;
    RKString path(folder ? folder : "");
    path += "\\";
    path += m_name;
    path += ".vps";
    RKApp* app = RKApp::GetCurrent();
    RKInterfacePtr<IRKFileStreamWrite> file;
    if (!app || !app->CreateInstance(CLSID_RKWin32File, IID_IRKFileStreamWrite, file) || !file)
        return false;
    RKInterfacePtr<IRKFileExternal> external;
    if (!file.QueryInto(IID_IRKFileExternal, external) || !external)
        return false;
    external->SetPath(path);
    // Made anew (or replaced) with write access, so that no bytes of an
    // older, longer file stay behind.
    if (!external->Open(RK_OPEN_WRITE | RK_OPEN_CREATE))
        return false;
    bool ok = true;
    try {
        if (m_fileVersion == kFileVersion) {
            auto put = [&](const void* data, uint32_t n) {
                uint32_t written = 0;
                if (n && (!file->Write(data, n, &written) || written != n))
                    ok = false;
            };
            const uint32_t length = uint32_t(m_name.GetLength());
            const uint32_t count = uint32_t(m_dashes.size());
            put(&m_fileVersion, 4);
            put(&length, 4);
            put(m_name.GetText(), length);
            put(&m_kind, 4);
            put(&count, 4);
            put(m_dashes.data(), count * 4);
        }
    } catch (const RKFileNonFatalException&) {
        ok = false;
    }
    external->Close();
    return ok;
}

bool RKVectorPenStyle::BuildPolygonFromVectorFile(IRKUnknown* vectorFile, RKInterfacePtr<IRKPolygon>& out)
{
    out.Release();
    RKInterfacePtr<IRKVectorFile> records;
    RKInterfacePtr<IRKFileRead> file;
    RKApp* app = RKApp::GetCurrent();
    if (!vectorFile || !app || !vectorFile->QueryInterface(IID_IRKVectorFile, records.GetVoidAddressOf()) ||
        !vectorFile->QueryInterface(IID_IRKFileRead, file.GetVoidAddressOf()))
        return false;
    RKPolylineData data;
    file->Read(&data, 0, nullptr);
    RKInterfacePtr<IRKPolylineImporter> importer;
    if (!app->GetSingleton(CLSID_RKPolylineImporter, IID_IRKPolylineImporter, importer) || !importer)
        return false;
    out.Attach(new RKPolygon());
    importer->BuildFromPolylineData(out, &data);
    return true;
}

void RKVectorPenStyle::ImportPolygonFile(const char* path)
{
    RKSysFileFind find;
    RKSysFindData data;
    if (!path || !find.First(path, data)) {
        RKTraceSite("rklib2/RKVector/RKVectorPenStyle", 487, "Invalid File Handle in Polygon Pen Styles\n");
        return;
    }
    RKApp* app = RKApp::GetCurrent();
    RKInterfacePtr<IRKFileRead> file;
    if (!app || !app->CreateInstance(CLSID_RKVectorFile, IID_IRKFileRead, file) || !file)
        return;
    RKInterfacePtr<IRKFileExternal> external;
    if (!file.QueryInto(IID_IRKFileExternal, external) || !external)
        return;
    external->SetPath(path);
    if (!external->Open(RK_OPEN_READ))
        return;
    RKInterfacePtr<IRKPolygon> polygon;
    if (BuildPolygonFromVectorFile(file.Get(), polygon) && polygon) {
        RKInterfacePtr<IRKVectorPenItemPolygon> stamp;
        if (m_stamp && m_stamp.QueryInto(IID_IRKVectorPenItemPolygon, stamp) && stamp)
            stamp->AddPolygon(polygon);
    }
    external->Close();
}

IRKUnknown* RKCreateVectorPenStyle(void*)
{
    return static_cast<IRKVectorPenStyle*>(new RKVectorPenStyle());
}
