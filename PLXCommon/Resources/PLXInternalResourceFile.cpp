#include "PLXCommon/Resources/PLXInternalResourceFile.h"

#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Files/PLXPublicationFileHandle.h"
#include "rklib2/RKFile2/RKFileBytes.h"
#include "rklib2/RKFile2/RKFileException.h"

PLXInternalResourceFile::PLXInternalResourceFile(const PLXResourceIdentifier& identifier) : m_identifier(identifier) {}

PLXInternalResourceFile::~PLXInternalResourceFile()
{
    Close();
}

void PLXInternalResourceFile::Drop()
{
    // The scope closes its folder on the handle's stream, so it goes first.
    m_scope.reset();
    m_handle.reset();
}

bool PLXInternalResourceFile::Open(bool checkAvailability)
{
    auto handle = std::make_unique<PLXPublicationFileHandle>(GetPartNumber());
    if (!handle->Open(true))
        return false;
    PLXFile* reader = handle->GetReader();
    if (checkAvailability && !reader->IsFolderAvailable(uint32_t(m_identifier.GetResourceNumber())))
        return false;
    RKCriticalSectionLock hold(m_lock);
    Drop();
    // Publications look for pictures they may not hold (the cover): an
    // absent folder is answered without the open's throw, traced the same.
    if (reader->IsFolderMissing(uint32_t(m_identifier.GetResourceNumber()))) {
        RKFileFolderNotFoundException::TraceAsConstructed();
        return false;
    }
    m_handle = std::move(handle);
    m_scope = std::make_unique<PLXFolderScope>(*reader);
    try {
        uint8_t key[4];
        RKFileBytes::Put32(key, uint32_t(m_identifier.GetResourceNumber()));
        m_scope->Open(key, 4, false, false, true);
    } catch (const RKFileNonFatalException&) {
        Drop();
        return false;
    }
    return true;
}

void PLXInternalResourceFile::Close()
{
    RKCriticalSectionLock hold(m_lock);
    Drop();
}

bool PLXInternalResourceFile::Read(void* buffer, uint32_t count, uint32_t* countRead)
{
    *countRead = 0;
    RKCriticalSectionLock hold(m_lock);
    if (!m_scope)
        return false;
    try {
        m_handle->GetReader()->ReadSome(buffer, count, countRead);
        return true;
    } catch (const RKFileNonFatalException&) {
        return false;
    }
}

bool PLXInternalResourceFile::Seek(int32_t offset, uint32_t origin)
{
    RKCriticalSectionLock hold(m_lock);
    if (!m_scope)
        return false;
    return m_handle->GetReader()->Seek(offset, origin);
}

void PLXInternalResourceFile::GetLength(uint32_t* length)
{
    *length = 0;
    RKCriticalSectionLock hold(m_lock);
    bool opened = false;
    if (!m_scope) {
        if (!Open(false))
            return;
        opened = true;
    }
    try {
        m_handle->GetReader()->GetDataLength(length);
    } catch (const RKFileNonFatalException&) {
        *length = 0;
    }
    if (opened)
        Close();
}

bool PLXInternalResourceFile::IsSameFile(PLXResourceFile* other)
{
    auto* internal = dynamic_cast<PLXInternalResourceFile*>(other);
    return internal && internal->m_identifier == m_identifier;
}
