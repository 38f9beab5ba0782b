#include "rklib2/RKFile2/RKEmbeddedFile.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "platform/RKSysFileInfo.h"
#include "rklib2/RKFile2/RKFileBytes.h"
#include "rklib2/RKFile2/RKWin32File.h"

namespace {

constexpr uint64_t kLargest = 0xFFFFFFFEu;

void MarkerBytes(uint8_t out[16])
{
    RKGUIDToBytes(RK_EMBEDDED_MARKER, out);
}

} // namespace

RKEmbeddedFile::~RKEmbeddedFile()
{
    m_handle.Close(); // no trailer: only the last Close writes one
}

bool RKEmbeddedFile::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRKFileRead))
        return Answer(static_cast<IRKFileRead*>(this), out);
    if (IsEqualGUID(iid, IID_IRKFileSeek))
        return Answer(static_cast<IRKFileSeek*>(this), out);
    if (IsEqualGUID(iid, IID_IRKFileStreamWrite))
        return Answer(static_cast<IRKFileStreamWrite*>(this), out);
    return RKFileBase::QueryInterface(iid, out);
}

bool RKEmbeddedFile::FindTrailer(const uint8_t* tail, size_t tailLength, uint64_t hostSize, uint64_t& dataStart,
                                 uint32_t& dataLength)
{
    uint8_t marker[16];
    MarkerBytes(marker);
    if (tailLength > hostSize)
        return false;
    for (uint64_t i = 0; i <= kMaxTail; ++i) {
        // The 16 bytes that end i bytes before the end of the host.
        if (i + 16 > tailLength)
            return false;
        const uint8_t* at = tail + tailLength - i - 16;
        if (std::memcmp(at, marker, 16) != 0)
            continue;
        if (i + 20 > tailLength)
            return false;
        uint32_t length = RKFileBytes::Get32(at - 4);
        // The data lies in the host before its length.
        if (uint64_t(length) + i + 20 > hostSize)
            return false;
        dataStart = hostSize - i - length - 20;
        dataLength = length;
        return true;
    }
    return false;
}

bool RKEmbeddedFile::Open(uint32_t flags)
{
    if (m_path.IsEmpty())
        return false;
    if (m_openCount != 0) {
        ++m_openCount;
        return true;
    }
    const std::string_view path(m_path.GetText(), size_t(m_path.GetLength()));
    RKSysFileInfo info;
    if (!RKSysGetFileInfo(path, info) || info.size > kLargest)
        return false;
    // The host must exist, and creating it anew would destroy the program
    // that carries the data: 0x04 is not honoured here.
    if (!m_handle.Create(path, RKFileAccessFromFlags(flags), RKFileShareModeFromFlags(flags), RK_OPEN_EXISTING, 0))
        return false;
    m_openFlags = flags;
    m_size = uint32_t(info.size);
    int64_t hostSize = m_handle.GetSize();
    if (hostSize < 0) {
        m_handle.Close();
        return false;
    }

    if (flags & RK_OPEN_READ) {
        // The trailer search reads the host's last bytes once.
        size_t span = size_t(std::min<int64_t>(hostSize, kSearchSpan + 4)); // with the length before the marker
        std::vector<uint8_t> tail(span);
        uint32_t n = 0;
        uint64_t start = 0;
        uint32_t length = 0;
        bool found = m_handle.Seek(hostSize - int64_t(span), RK_FILE_BEGIN) &&
                     m_handle.Read(tail.data(), uint32_t(span), &n) && n == span &&
                     FindTrailer(tail.data(), span, uint64_t(hostSize), start, length);
        if (!found || !m_handle.Seek(int64_t(start), RK_FILE_BEGIN)) {
            m_handle.Close();
            return false;
        }
        m_dataStart = uint32_t(start);
        m_dataLength = length;
    } else {
        // New data goes over the marker that ends the host.
        int64_t start = std::max<int64_t>(0, hostSize - 16);
        if (!m_handle.Seek(start, RK_FILE_BEGIN)) {
            m_handle.Close();
            return false;
        }
        m_dataStart = uint32_t(start);
        m_dataLength = 0;
    }
    m_openCount = 1;
    return true;
}

void RKEmbeddedFile::Close()
{
    if (m_openCount == 0)
        return;
    if (--m_openCount != 0)
        return;
    if (m_openFlags & RK_OPEN_WRITE) {
        uint8_t trailer[20];
        RKFileBytes::Put32(trailer, m_dataLength);
        MarkerBytes(trailer + 4);
        uint32_t n = 0;
        Write(trailer, 4, &n);
        Write(trailer + 4, 16, &n);
    }
    m_handle.Close();
}

IRKFile* RKEmbeddedFile::Clone()
{
    auto* copy = new (std::nothrow) RKEmbeddedFile();
    if (!copy)
        return nullptr;
    copy->SetPath(m_path.GetText());
    return static_cast<IRKFile*>(copy);
}

bool RKEmbeddedFile::Seek(int32_t distance, uint32_t origin)
{
    if (!m_handle.IsOpen())
        return false;
    int64_t target;
    // From the start the distance is signed too: positions before the data
    // reach back into the host.
    if (origin == RK_SEEK_SET)
        target = int64_t(m_dataStart) + distance;
    else if (origin == RK_SEEK_END)
        target = int64_t(m_dataStart) + m_dataLength + distance;
    else
        target = m_handle.Tell() + distance;
    if (target < 0 || uint64_t(target) > kLargest)
        return false;
    return m_handle.Seek(target, RK_FILE_BEGIN);
}

uint32_t RKEmbeddedFile::Tell()
{
    if (m_openCount == 0)
        return RK_FILE_NO_POSITION;
    return uint32_t(m_handle.Tell() - int64_t(m_dataStart));
}

bool RKEmbeddedFile::Read(void* buffer, uint32_t count, uint32_t* countRead)
{
    if (countRead)
        *countRead = 0;
    if (!m_handle.IsOpen())
        return false;
    int64_t at = m_handle.Tell();
    int64_t end = int64_t(m_dataStart) + m_dataLength;
    if (at < 0 || at >= end)
        return false;
    count = uint32_t(std::min<int64_t>(count, end - at));
    uint32_t n = 0;
    bool ok = m_handle.Read(buffer, count, &n);
    if (countRead)
        *countRead = ok ? n : 0;
    return ok;
}

bool RKEmbeddedFile::Write(const void* buffer, uint32_t count, uint32_t* countWritten)
{
    uint32_t n = 0;
    bool ok = RKFileWriteWithHandler(m_handle, m_writeHandler, buffer, count, &n);
    if (countWritten)
        *countWritten = n;
    if (ok)
        m_dataLength += n;
    return ok;
}

IRKUnknown* RKEmbeddedFile::Create(void*)
{
    auto* file = new (std::nothrow) RKEmbeddedFile();
    return file ? static_cast<IRKUnknown*>(file) : nullptr;
}
