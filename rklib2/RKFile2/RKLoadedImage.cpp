#include "rklib2/RKFile2/RKLoadedImage.h"

#include "platform/RKSysGlobalMemory.h"
#include "rklib2/RKFile2/RKImageLoaderState.h"

RKLoadedImage::RKLoadedImage()
{
    RKImageLoaderState::inProgress = 0;
    RKImageLoaderState::cancel = 0;
}

RKLoadedImage::~RKLoadedImage()
{
    FreeBitmap();
}

void RKLoadedImage::FreeBitmap()
{
    if (!m_bitmap)
        return;
    if (m_fromNew) {
        delete[] static_cast<uint8_t*>(m_bitmap);
    } else {
        RKSysHGLOBAL handle = RKSysGlobalHandle(m_bitmap);
        RKSysGlobalUnlock(handle);
        RKSysGlobalFree(handle);
    }
    m_bitmap = nullptr;
    m_blockSize = 0;
    m_fromNew = 0;
}

void RKLoadedImage::SetBitmap(void* block, size_t size, bool fromNew)
{
    FreeBitmap();
    m_bitmap = block;
    m_blockSize = block ? size : 0;
    m_fromNew = block && fromNew ? 1 : 0;
}
