#include "rklib2/RKFile2/RKVectorFile.h"

#include <algorithm>
#include <new>
#include <string_view>

#include "platform/RKSysFileInfo.h"
#include "rklib2/RKFile2/RKFileBytes.h"
#include "rklib2/RKFile2/RKWin32File.h"
#include "rklib2/RKUtil2/RKTrace.h"

namespace {

using RKFileBytes::Get32;
using RKFileBytes::Put32;

} // namespace

bool RKVectorFile::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRKFileRead))
        return Answer(static_cast<IRKFileRead*>(this), out);
    if (IsEqualGUID(iid, IID_IRKFileSeek))
        return Answer(static_cast<IRKFileSeek*>(static_cast<IRKFileRead*>(this)), out);
    if (IsEqualGUID(iid, IID_IRKFileStreamWrite))
        return Answer(static_cast<IRKFileStreamWrite*>(this), out);
    if (IsEqualGUID(iid, IID_IRKVectorFile))
        return Answer(static_cast<IRKVectorFile*>(this), out);
    return RKFileBase::QueryInterface(iid, out);
}

bool RKVectorFile::Load()
{
    RKWin32File file(m_path.GetText());
    if (!file.Open(RK_OPEN_READ))
        return false;
    uint8_t word[4];
    bool ok = file.ReadExact(word, 4);
    const uint32_t length = ok ? Get32(word) : 0;
    // The record cannot be longer than what follows its length in the file.
    ok = ok && uint64_t(length) + 4 <= file.GetSize(0);
    if (ok) {
        m_record.assign(length, 0);
        ok = length == 0 || file.ReadExact(m_record.data(), length);
    }
    file.Close();
    if (!ok) {
        std::vector<uint8_t>().swap(m_record);
        return false;
    }
    m_size = length;
    m_loaded = true;
    return true;
}

bool RKVectorFile::Save()
{
    RKWin32File file(m_path.GetText());
    if (!file.Open(RK_OPEN_WRITE | RK_OPEN_CREATE))
        return false;
    uint8_t word[4];
    Put32(word, uint32_t(m_record.size()));
    uint32_t n = 0;
    bool ok = file.Write(word, 4, &n) && n == 4;
    ok = ok && (m_record.empty() || (file.Write(m_record.data(), uint32_t(m_record.size()), &n) && n == m_record.size()));
    file.Close();
    return ok;
}

bool RKVectorFile::Open(uint32_t type)
{
    if (m_path.IsEmpty())
        return false;
    RKCriticalSectionLock hold(m_lock);
    if (m_openCount != 0) {
        ++m_openCount;
        return true;
    }
    if (type == RK_OPEN_READ) {
        RKSysFileInfo info;
        if (!RKSysGetFileInfo(std::string_view(m_path.GetText(), size_t(m_path.GetLength())), info) || !Load())
            return false;
    } else if (type == RK_OPEN_WRITE) {
        m_dirty = true;
    } else {
        return false;
    }
    m_openFlags = type;
    m_openCount = 1;
    m_position = 0;
    return true;
}

void RKVectorFile::Close()
{
    RKCriticalSectionLock hold(m_lock);
    if (m_openCount == 0)
        return;
    if (--m_openCount != 0)
        return;
    if (m_dirty) {
        m_lastSaveOk = Save();
        if (!m_lastSaveOk)
            RKTRACE("RKVectorFile: the record could not be saved to %s\n", m_path.GetText());
    }
    std::vector<uint8_t>().swap(m_record);
    m_loaded = false;
}

IRKFile* RKVectorFile::Clone()
{
    auto* copy = new (std::nothrow) RKVectorFile();
    if (!copy)
        return nullptr;
    copy->SetPath(m_path.GetText());
    return static_cast<IRKFile*>(copy);
}

uint32_t RKVectorFile::GetHeader(RKPolylineHeader* header)
{
    if (!header || !m_loaded || m_record.size() < kHeaderSize)
        return 0;
    const uint8_t* p = m_record.data();
    header->value = int32_t(Get32(p));
    header->textLength1 = p[4];
    header->textLength2 = p[8];
    header->pointCount = int32_t(Get32(p + 12));
    header->markCount = int32_t(Get32(p + 16));
    header->flag = p[20] ? 1 : 0;
    return kHeaderSize;
}

bool RKVectorFile::Read(void* buffer, uint32_t, uint32_t* countRead)
{
    if (countRead)
        *countRead = 0;
    auto* record = static_cast<RKPolylineData*>(buffer);
    RKPolylineHeader header;
    if (!record || GetHeader(&header) == 0)
        return false;
    const uint8_t* p = m_record.data();
    const size_t size = m_record.size();
    size_t at = kHeaderSize;
    // Texts that run past the record are cut to what is there.
    size_t n1 = std::min<size_t>(header.textLength1, size - at);
    header.text1.assign(reinterpret_cast<const char*>(p + at), n1);
    header.textLength1 = uint32_t(n1);
    at += n1;
    size_t n2 = std::min<size_t>(header.textLength2, size - at);
    header.text2.assign(reinterpret_cast<const char*>(p + at), n2);
    header.textLength2 = uint32_t(n2);
    at += n2;
    record->header = header;
    // Item lists that do not fit leave the record's lists as they were.
    const uint64_t points = header.pointCount > 0 ? uint64_t(header.pointCount) : 0;
    if (points && 10 * points <= size - at) {
        record->points.resize(points);
        for (uint64_t i = 0; i < points; ++i, at += 10) {
            RKPolylinePoint& pt = record->points[i];
            pt.x = int32_t(Get32(p + at));
            pt.y = int32_t(Get32(p + at + 4));
            pt.code = p[at + 8];
            pt.spare = p[at + 9];
        }
    } else {
        at += std::min<uint64_t>(10 * points, size - at);
    }
    const uint64_t marks = header.markCount > 0 ? uint64_t(header.markCount) : 0;
    if (marks && at < size && 8 * marks <= size - at) {
        record->marks.resize(marks);
        for (uint64_t i = 0; i < marks; ++i, at += 8) {
            record->marks[i].first = int32_t(Get32(p + at));
            record->marks[i].second = int32_t(Get32(p + at + 4));
        }
    }
    return false;
}

bool RKVectorFile::Write(const void* buffer, uint32_t, uint32_t* countWritten)
{
    if (countWritten)
        *countWritten = 0;
    const auto* record = static_cast<const RKPolylineData*>(buffer);
    if (!record)
        return false;
    const RKPolylineHeader& h = record->header;
    const uint64_t points = h.pointCount > 0 ? uint64_t(h.pointCount) : 0;
    const uint64_t marks = h.markCount > 0 ? uint64_t(h.markCount) : 0;
    const uint64_t length = kHeaderSize + uint64_t(h.textLength1) + h.textLength2 + 10 * points + 8 * marks;
    if (length > 0x7FFFFFFF)
        return false;
    std::vector<uint8_t> out(length, 0);
    uint8_t* p = out.data();
    Put32(p, uint32_t(h.value));
    Put32(p + 4, h.textLength1);
    Put32(p + 8, h.textLength2);
    Put32(p + 12, uint32_t(points));
    Put32(p + 16, uint32_t(marks));
    p[20] = h.flag;
    size_t at = kHeaderSize;
    std::copy_n(h.text1.begin(), std::min<size_t>(h.text1.size(), h.textLength1), p + at);
    at += h.textLength1;
    std::copy_n(h.text2.begin(), std::min<size_t>(h.text2.size(), h.textLength2), p + at);
    at += h.textLength2;
    for (uint64_t i = 0; i < points; ++i, at += 10) {
        if (i >= record->points.size())
            continue; // fewer points than counted: zeros
        const RKPolylinePoint& pt = record->points[i];
        Put32(p + at, uint32_t(pt.x));
        Put32(p + at + 4, uint32_t(pt.y));
        p[at + 8] = pt.code;
        p[at + 9] = pt.spare;
    }
    for (uint64_t i = 0; i < marks && i < record->marks.size(); ++i) {
        Put32(p + at + 8 * i, uint32_t(record->marks[i].first));
        Put32(p + at + 8 * i + 4, uint32_t(record->marks[i].second));
    }
    RKCriticalSectionLock hold(m_lock);
    m_record = std::move(out);
    m_loaded = true;
    m_size = uint32_t(length);
    return false;
}

IRKUnknown* RKVectorFile::Create(void*)
{
    auto* file = new (std::nothrow) RKVectorFile();
    return file ? static_cast<IRKUnknown*>(file) : nullptr;
}
