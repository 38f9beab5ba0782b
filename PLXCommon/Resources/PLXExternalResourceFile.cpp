#include "PLXCommon/Resources/PLXExternalResourceFile.h"

#include <typeinfo>

#include "PLXCommon/Files/PLXFileManager.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "rklib2/RKFile2/IRKFileExternal.h"
#include "rklib2/RKFile2/IRKFileRead.h"
#include "rklib2/RKFile2/RKWin32File.h"

IRKFile* PLXExternalResourceFile::OpenThroughFileManager(const PLXResourceIdentifier& identifier)
{
    PLXApp* app = PLXApp::GetCurrent();
    PLXFileManager* files = app ? app->GetFileManager() : nullptr;
    return files ? files->OpenFile(identifier) : nullptr;
}

PLXExternalResourceFile::PLXExternalResourceFile(const PLXResourceIdentifier& identifier) : m_identifier(identifier)
{
    m_file.Attach(OpenThroughFileManager(identifier));
    // Each read opens and closes the file; the descriptor waits between them.
    auto* plain = dynamic_cast<RKWin32File*>(m_file.Get());
    if (plain && typeid(*plain) == typeid(RKWin32File))
        plain->SetKeepDescriptor(true);
}

PLXExternalResourceFile::~PLXExternalResourceFile()
{
    // Opens nest in the file object: give back every one still held.
    while (m_openCount > 0)
        Close();
}

bool PLXExternalResourceFile::Open(bool checkAvailability)
{
    (void)checkAvailability;
    if (!m_file || !m_file->Open(RK_OPEN_READ))
        return false;
    ++m_openCount;
    return true;
}

void PLXExternalResourceFile::Close()
{
    if (!m_file || m_openCount == 0)
        return;
    --m_openCount;
    m_file->Close();
}

bool PLXExternalResourceFile::Read(void* buffer, uint32_t count, uint32_t* countRead)
{
    *countRead = 0;
    RKInterfacePtr<IRKFileRead> read;
    if (!m_file.QueryInto(IID_IRKFileRead, read))
        return false;
    return read->Read(buffer, count, countRead);
}

bool PLXExternalResourceFile::Seek(int32_t offset, uint32_t origin)
{
    RKInterfacePtr<IRKFileSeek> seek;
    if (!m_file.QueryInto(IID_IRKFileSeek, seek))
        return false;
    return seek->Seek(offset, origin);
}

void PLXExternalResourceFile::GetLength(uint32_t* length)
{
    *length = m_file ? m_file->GetSize(0) : 0;
}

bool PLXExternalResourceFile::IsAvailable()
{
    RKInterfacePtr<IRKFileExternal> external;
    if (!m_file.QueryInto(IID_IRKFileExternal, external))
        return false;
    return external->Exists();
}

bool PLXExternalResourceFile::IsSameFile(PLXResourceFile* other)
{
    auto* outside = dynamic_cast<PLXExternalResourceFile*>(other);
    if (!outside)
        return false;
    RKInterfacePtr<IRKFileExternal> external;
    if (!m_file.QueryInto(IID_IRKFileExternal, external))
        return false;
    return external->IsSameFile(outside->m_file.Get());
}

bool PLXExternalResourceFile::HasChanged()
{
    RKInterfacePtr<IRKFileExternal> external;
    if (!m_file.QueryInto(IID_IRKFileExternal, external))
        return false;
    RKInterfacePtr<IRKFile> now;
    now.Attach(OpenThroughFileManager(m_identifier));
    return !external->IsSameFile(now.Get());
}

void PLXExternalResourceFile::GetPath(RKString& out)
{
    out = "";
    RKInterfacePtr<IRKFileExternal> external;
    if (m_file.QueryInto(IID_IRKFileExternal, external))
        external->GetPath(out);
}
