#include "rklib2/RKFile2/RKImageFile.h"

#include <sys/stat.h>

#include <cstring>
#include <new>
#include <string>

#include "platform/RKSysBitmapInfo.h"
#include "platform/RKSysPath.h"
#include "rklib2/RKFile2/RKImageLoader.h"
#include "rklib2/RKFile2/RKLoadedImage.h"
#include "rklib2/RKGfxUtil/RKPackedDIB.h"

namespace RKImageFileParts {

// The bytes of the packed bitmap: header, table and |height| rows, never
// more than the decoded block holds.
uint32_t PackedSize(const RKLoadedImage& image)
{
    const RKSysBitmapInfo* info = image.GetBitmap();
    if (!info || image.GetBlockSize() < 40)
        return 0;
    RKPackedDIBLayout layout;
    if (!RKPackedDIB::ComputeLayout(&info->bmiHeader, &layout))
        return 0;
    uint64_t size = uint64_t(layout.headerSize) + layout.bitsSize;
    if (size > image.GetBlockSize())
        size = image.GetBlockSize();
    return size > UINT32_MAX ? 0 : uint32_t(size);
}

} // namespace RKImageFileParts

RKImageFile::~RKImageFile()
{
    delete m_image;
}

bool RKImageFile::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRKFileRead))
        return Answer(static_cast<IRKFileRead*>(this), out);
    if (IsEqualGUID(iid, IID_IRKFileSeek))
        return Answer(static_cast<IRKFileSeek*>(this), out);
    return RKFileBase::QueryInterface(iid, out);
}

bool RKImageFile::Open(uint32_t)
{
    if (m_path.IsEmpty())
        return false;
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (m_openCount != 0) {
        ++m_openCount;
        return true;
    }
    std::string native;
    struct stat st;
    if (!RKSysResolvePath(m_path.GetText(), native) || stat(native.c_str(), &st) != 0)
        return false;
    delete m_image;
    m_image = new RKLoadedImage;
    if (!RKLoadImageFile(m_image, m_path.GetText()) || RKImageFileParts::PackedSize(*m_image) == 0) {
        delete m_image;
        m_image = nullptr;
        return false;
    }
    m_position = 0;
    m_size = RKImageFileParts::PackedSize(*m_image);
    m_openCount = 1;
    return true;
}

void RKImageFile::Close()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (m_openCount == 0)
        return;
    if (--m_openCount == 0) {
        delete m_image;
        m_image = nullptr;
    }
}

IRKFile* RKImageFile::Clone()
{
    auto* copy = new (std::nothrow) RKImageFile();
    if (!copy)
        return nullptr;
    copy->SetPath(m_path.GetText());
    return static_cast<IRKFile*>(copy);
}

bool RKImageFile::Read(void* buffer, uint32_t count, uint32_t* countRead)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (countRead)
        *countRead = 0;
    if (!m_image || !m_image->GetBlock() || m_position >= m_size)
        return false;
    if (count > m_size - m_position)
        count = m_size - m_position;
    if (count && buffer)
        std::memcpy(buffer, static_cast<const uint8_t*>(m_image->GetBlock()) + m_position, count);
    m_position += count;
    if (countRead)
        *countRead = count;
    return true;
}

bool RKImageFile::Seek(int32_t distance, uint32_t origin)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // Compared as the stored unsigned values: a negative distance is far past the end.
    switch (origin) {
    case RK_SEEK_SET:
    case RK_SEEK_END:
        if (uint32_t(distance) < m_size) {
            m_position = uint32_t(distance);
            return true;
        }
        return false;
    case RK_SEEK_CUR:
        if (uint64_t(m_position) + uint32_t(distance) < m_size) {
            m_position += uint32_t(distance);
            return true;
        }
        return false;
    default:
        return false;
    }
}

IRKUnknown* RKImageFile::Create(void*)
{
    auto* file = new (std::nothrow) RKImageFile();
    return file ? static_cast<IRKUnknown*>(file) : nullptr;
}
