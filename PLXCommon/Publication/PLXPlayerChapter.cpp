#include "PLXCommon/Publication/PLXPlayerChapter.h"

#include "PLXCommon/Files/PLXFolderScope.h"

void PLXPlayerChapter::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 8, false, true, false);
    GetPropertySets().Read(file);
    if (PLXChapterProperties* props = GetChapterPropertiesFromSet())
        SetName(props->title.GetText());
    ReadChildren(file);
}

PLXCodedObject* PLXPlayerChapter::Create(uint32_t word0, uint32_t word1)
{
    return new PLXPlayerChapter(PLXObjectCode::FromWords(word0, word1));
}
