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

void PLXFolderScope::OpenObjectChunk(const PLXObjectCode& code, int32_t keyLength, bool create, bool inMemory,
                                     bool openData)
{
    uint32_t n = keyLength == 4 ? 4 : 8;
    if (PLXObjectCodeWalk::HasRawKeys(m_file)) {
        uint8_t key[8];
        code.ToBytes(key);
        Open(key, n, create, inMemory, openData);
    } else {
        RKString text = code.GetKeyText();
        Open(text.GetText(), 2 * n, create, inMemory, openData);
    }
}

void PLXFolderScope::Close()
{
    if (!m_open)
        return;
    m_open = 0;
    m_file.CloseFolder();
}
