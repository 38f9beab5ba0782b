#include "PLXCommon/Publication/PLXTranslationManager.h"

#include "PLXCommon/Files/PLXFolderScope.h"
#include "rklib2/RKFile2/RKFileBytes.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFolderFile.h"

void PLXTranslationManager::Read(PLXFile& file)
{
    uint8_t b[4];
    file.Read(b, 4);
    const uint32_t count = RKFileBytes::Get32(b);
    // Each pair is read before it is stored, so a false count costs only
    // the reads the record can answer.
    for (uint32_t i = 0; i < count; ++i) {
        file.Read(b, 4);
        const int32_t number = int32_t(RKFileBytes::Get32(b));
        PLXString text;
        PLXString::Read(file, text);
        m_texts[number] = text;
    }
}

void PLXTranslationManager::Fill(PLXFile& mainFile)
{
    Clear();
    try {
        PLXFolderScope scope(mainFile);
        uint8_t key[4];
        RKFileBytes::Put32(key, kFolder);
        scope.Open(key, 4, false, true, true);
        Read(mainFile);
    } catch (const RKFileNonFatalException&) {
        // Missing or cut short: the texts read so far stay.
    }
}

PLXString PLXTranslationManager::GetText(int32_t number) const
{
    auto it = m_texts.find(number);
    return it == m_texts.end() ? PLXString() : it->second;
}
