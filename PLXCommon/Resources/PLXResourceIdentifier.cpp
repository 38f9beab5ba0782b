#include "PLXCommon/Resources/PLXResourceIdentifier.h"

#include <cstring>

#include "PLXCommon/Files/PLXFileManager.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Files/PLXString.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "rklib2/RKFile2/RKFileBytes.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFolderFile.h"
#include "rklib2/RKUtil2/RKStringHash.h"

namespace PLXResourceIdentifierFields {

bool Read32(RKFolderFile& file, int32_t& value)
{
    uint8_t b[4];
    try {
        file.ReadField(b, 4);
    } catch (const RKFileNonFatalException&) {
        return false;
    }
    value = int32_t(RKFileBytes::Get32(b));
    return true;
}

bool SameBytes(const RKString& a, const RKString& b)
{
    return a.GetLength() == b.GetLength() &&
           (a.GetLength() == 0 || std::memcmp(a.GetText(), b.GetText(), size_t(a.GetLength())) == 0);
}

} // namespace PLXResourceIdentifierFields

void PLXResourceIdentifier::Read(RKFolderFile& file)
{
    using PLXResourceIdentifierFields::Read32;
    m_resourceNumber = -1;
    m_part = -1;
    m_editorResourceNumber = -1;
    m_name.Empty();
    PLXFolderScope scope(file);
    try {
        scope.OpenNext();
    } catch (const RKFileNonFatalException&) {
        return;
    }
    if (!Read32(file, m_resourceNumber))
        m_resourceNumber = -1;
    PLXString::ReadOrDefault(file, m_name, "");
    if (!Read32(file, m_part))
        m_part = -1;
    uint8_t type = 1;
    try {
        file.ReadField(&type, 1);
    } catch (const RKFileNonFatalException&) {
        type = 1;
    }
    m_type = PLXResourceType(type);
    if (!Read32(file, m_editorResourceNumber))
        m_editorResourceNumber = -1;
    if (file.GetVersion() >= 0x5000045 && m_type.Is(1) && m_resourceNumber != -1)
        PLXString::ReadOrDefault(file, m_extension, "");
}

void PLXResourceIdentifier::Write(RKFolderFile& file, uint32_t version) const
{
    file.OpenFolder(nullptr, 0, true, false, false);
    uint8_t b[4];
    RKFileBytes::Put32(b, uint32_t(m_resourceNumber));
    file.Write(b, 4);
    file.WriteString(m_name);
    RKFileBytes::Put32(b, uint32_t(m_part));
    file.Write(b, 4);
    uint8_t type = uint8_t(m_type.GetCode());
    file.Write(&type, 1);
    RKFileBytes::Put32(b, uint32_t(m_editorResourceNumber));
    file.Write(b, 4);
    if (version >= 0x5000045 && m_type.Is(1) && m_resourceNumber != -1)
        file.WriteString(m_extension);
    file.CloseFolder();
}

bool PLXResourceIdentifier::operator==(const PLXResourceIdentifier& o) const
{
    using PLXResourceIdentifierFields::SameBytes;
    if (HasResourceNumber() && m_type.Is(1) && !SameBytes(m_extension, o.m_extension))
        return false;
    return SameBytes(m_name, o.m_name) && m_resourceNumber == o.m_resourceNumber && m_type == o.m_type &&
           m_part == o.m_part && m_editorResourceNumber == o.m_editorResourceNumber;
}

uint32_t PLXResourceIdentifier::GetHashKey() const
{
    if (m_resourceNumber == -1)
        return RKStringHash(m_name.GetText(), size_t(m_name.GetLength()));
    uint8_t b[8];
    RKFileBytes::Put32(b, uint32_t(m_resourceNumber));
    RKFileBytes::Put32(b + 4, uint32_t(m_part));
    return RKStringHash(b, 8);
}

bool PLXResourceIdentifier::HasVariableName() const
{
    if (IsEmpty() || HasResourceNumber())
        return false;
    const char* t = m_name.GetText();
    return std::strchr(t, '<') && std::strchr(t, '>');
}

void PLXResourceIdentifier::SetFileName(const char* path, int32_t part)
{
    m_name = path ? path : "";
    m_type = PLXGetResourceTypeFromPath(m_name.GetText());
    m_resourceNumber = -1;
    m_part = part;
    m_editorResourceNumber = -1;
}

void PLXResourceIdentifier::SetResource(int32_t number, int32_t part, const char* extension)
{
    m_name.Empty();
    m_resourceNumber = number;
    m_part = part;
    m_editorResourceNumber = -1;
    m_extension = extension ? extension : "";
}

void PLXResourceIdentifier::SetEditorResource(int32_t number)
{
    m_name.Empty();
    m_resourceNumber = -1;
    m_part = -1;
    m_editorResourceNumber = number;
}

bool PLXResourceIdentifier::ResolveName(RKString& out) const
{
    PLXApp* app = PLXApp::GetCurrent();
    PLXFileManager* files = app ? app->GetFileManager() : nullptr;
    if (!files)
        return false;
    return files->ResolvePath(*this, out);
}

RKString PLXResourceIdentifier::GetResolvedName() const
{
    // On failure: whatever the file manager left, normally nothing.
    RKString text;
    ResolveName(text);
    return text;
}
