#include "PLXCommon/Files/PLXFolderScope.h"

#include "PLXCommon/Objects/PLXObjectCodeWalk.h"

#include "rklib2/RKFile2/RKFolderFile.h"

PLXFolderScope::~PLXFolderScope()
{
    try {
        Close();
    } catch (...) {
        // A close that fails while a failure passes must not end the run.
    }
}

void PLXFolderScope::Open(const void* key, uint32_t keyLength, bool create, bool inMemory, bool openData)
{
    if (m_open)
        return;
    m_file.OpenFolder(key, keyLength, create, inMemory, openData);
    m_open = 1;
}

bool PLXFolderScope::TryOpen(const void* key, uint32_t keyLength, bool inMemory, bool openData)
{
    if (m_open)
        return true;
    if (!m_file.TryOpenFolder(key, keyLength, inMemory, openData))
        return false;
    m_open = 1;
    return true;
}

void PLXFolderScope::OpenObjectChunk(const PLXObjectCode& code, int32_t keyLength, bool create, bool inMemory,
                                     bool openData)
{
    uint32_t n = keyLength == 4 ? 4 : 8;
    const bool raw = PLXObjectCodeWalk::HasRawKeys(m_file);
    uint8_t bytes[8];
    code.ToBytes(bytes);
    RKString text;
    if (!raw)
        text = code.GetKeyText();
    const void* key = raw ? static_cast<const void*>(bytes) : static_cast<const void*>(text.GetText());
    const uint32_t unit = raw ? 1 : 2;
    // Records read by their own class code (kind 3, unique number 0) are
    // stored under its first four bytes or under all eight: either form is
    // taken. Other codes keep the length asked for.
    if (!create && code.kind == 3 && code.uniqueNumber == 0) {
        if (m_open)
            return;
        m_file.OpenFolderEitherKey(key, 4 * unit, 8 * unit, inMemory, openData);
        m_open = 1;
        return;
    }
    Open(key, n * unit, create, inMemory, openData);
}

void PLXFolderScope::Close()
{
    if (!m_open)
        return;
    m_open = 0;
    m_file.CloseFolder();
}
