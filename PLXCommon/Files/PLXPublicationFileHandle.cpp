#include "PLXCommon/Files/PLXPublicationFileHandle.h"

#include "PLXCommon/Files/PLXCompiledFile.h"
#include "PLXCommon/Files/PLXCompiledFilePool.h"
#include "PLXCommon/Publication/PLXApp.h"

namespace {

PLXCompiledFilePool* ApplicationPool()
{
    PLXApp* app = PLXApp::GetCurrent();
    return app ? app->GetCompiledFile() : nullptr;
}

} // namespace

bool PLXPublicationFileHandle::Open(bool wait)
{
    Close();
    PLXCompiledFilePool* pool = ApplicationPool();
    if (!pool)
        return false;
    m_handle = pool->Open(m_part, wait);
    return m_handle != nullptr;
}

PLXFile* PLXPublicationFileHandle::GetReader() const
{
    return m_handle ? &m_handle->GetFile() : nullptr;
}

void PLXPublicationFileHandle::Close()
{
    if (!m_handle)
        return;
    if (PLXCompiledFilePool* pool = ApplicationPool())
        pool->Release(m_handle, m_part);
    m_handle->Release();
    m_handle = nullptr;
}
