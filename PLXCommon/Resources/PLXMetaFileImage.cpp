#include "PLXCommon/Resources/PLXMetaFileImage.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Resources/PLXImageManager.h"
#include "PLXCommon/Resources/PLXResourceManager.h"
#include "platform/RKSysMetaFileHandle.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"

namespace PLXMetaFileImageParts {

int32_t I16(const uint8_t* p)
{
    return int16_t(uint16_t(p[0] | p[1] << 8));
}

uint32_t U32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A header's extent: bounds from outside data may lie anywhere in 32 bits.
int32_t Extent(int32_t low, int32_t high)
{
    const int64_t d = int64_t(high) - int64_t(low);
    return int32_t(std::clamp<int64_t>(d, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace PLXMetaFileImageParts

PLXMetaFileImage::PLXMetaFileImage(const PLXResourceIdentifier& identifier, bool enhanced)
    : m_identifier(identifier), m_enhanced(enhanced ? 1 : 0)
{
}

PLXMetaFileImage::~PLXMetaFileImage()
{
    Free();
}

bool PLXMetaFileImage::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKGfxMetaFileImageSrc))
        return Answer(static_cast<IRKGfxMetaFileImageSrc*>(this), out);
    return PLXGfxImage::QueryInterface(iid, out);
}

void PLXMetaFileImage::Free()
{
    if (!m_metaFile)
        return;
    if (m_enhanced)
        RKSysDeleteEnhMetaFile(static_cast<RKSysHENHMETAFILE>(m_metaFile));
    else
        RKSysDeleteMetaFile(static_cast<RKSysHMETAFILE>(m_metaFile));
    m_metaFile = nullptr;
}

void* PLXMetaFileImage::GetMetaFile(uint8_t* enhanced)
{
    if (enhanced)
        *enhanced = m_enhanced;
    return m_metaFile;
}

bool PLXMetaFileImage::LoadFrom(const uint8_t* data, size_t size)
{
    using namespace PLXMetaFileImageParts;
    Free();
    m_width = 320;
    m_height = 240;
    if (!data)
        return false;
    if (!m_enhanced && size > 40) {
        const uint8_t* p = data;
        size_t left = size;
        int32_t w = 320, h = 240;
        if (U32(p) == 0x9AC6CDD7u) {
            w = I16(p + 10) - I16(p + 6);
            h = I16(p + 12) - I16(p + 8);
            p += 22;
            left -= 22;
        }
        // The header's size is in 16-bit words; compared in 64 bits. The
        // size counts only for a metafile that was made.
        if (left >= 18) {
            const uint64_t bytes = uint64_t(U32(p + 6)) * 2;
            if (bytes <= left)
                m_metaFile = RKSysSetMetaFileBitsEx(uint32_t(bytes), p);
        }
        if (m_metaFile) {
            m_width = w;
            m_height = h;
        }
    } else if (m_enhanced && size > 100) {
        auto* handle = RKSysSetEnhMetaFileBits(uint32_t(size), data);
        m_metaFile = handle;
        RKSysEnhMetaHeader header{};
        if (handle && RKSysGetEnhMetaFileHeader(handle, 100, &header) >= 24) {
            m_width = Extent(header.rclBounds.left, header.rclBounds.right);
            m_height = Extent(header.rclBounds.top, header.rclBounds.bottom);
        }
    }
    return m_metaFile != nullptr;
}

bool PLXMetaFileImage::Load()
{
    Free();
    m_width = 320;
    m_height = 240;
    PLXApp* app = PLXApp::GetCurrent();
    PLXResourceManager* resources = app ? app->GetResourceManager() : nullptr;
    if (!resources)
        return false;
    const int32_t handle = resources->OpenResource(m_identifier, -1);
    if (handle == -1 || !resources->LockResource(handle))
        return false;
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    resources->GetResourceData(handle, &data, &size);
    LoadFrom(data, size);
    resources->UnlockResource(handle);
    return m_metaFile != nullptr;
}

void PLXMetaFileImage::CreateDrawable(RKInterfacePtr<IRKGfxImage>& out)
{
    out.Release();
    if (!m_metaFile)
        Load();
    RKApp* app = RKApp::GetCurrent();
    RKInterfacePtr<IRKGfxMetaFileImage> drawable;
    if (!app || !app->CreateInstance(CLSID_RKGfxMetaFileImage, IID_IRKGfxMetaFileImage, drawable) || !drawable)
        return;
    drawable->SetSource(static_cast<IRKGfxMetaFileImageSrc*>(this));
    drawable->QueryInterface(IID_IRKGfxImage, out.GetVoidAddressOf());
}

PLXGfxImage* PLXMetaFileImage::Create(const PLXImageKindArguments& arguments)
{
    return arguments.key ? new PLXMetaFileImage(arguments.key->identifier, arguments.metaFileMode == 1) : nullptr;
}
