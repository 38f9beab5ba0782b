// Fuzz target: the chapter 0/2/1 inside the publication record of folder 0
// read on its own (property sets with the chapter properties, pages), then
// its window geometry and random order asked for.
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Publication/PLXChapter.h"
#include "PLXFuzzContainer.h"
#include "PLXFuzzKinds.h"
#include "PLXFuzzPlayer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PLXFuzzRegisterKinds();
    PLXFuzzPlayer::RegisterKinds();
    PLXFuzzPlayer player;
    PLXFuzzContainer box(data, size);
    if (!box.IsReady())
        return 0;
    PLXChapter chapter(PLXObjectCode(0, 2, 1));
    try {
        PLXFolderScope scope(box.File());
        scope.OpenObjectChunk(PLXObjectCode(0, 1, 0), 4);
        chapter.Read(box.File());
    } catch (const RKFileException&) {
        return 0;
    }
    RKRect r;
    uint32_t style = 0, ex = 0;
    chapter.GetWindowStyle(style, ex);
    chapter.GetWindowRect(r);
    chapter.GetMinimumWindowSize(r);
    PLXRecursiveObjectContainer* page = nullptr;
    for (int i = 0; i < 4; ++i)
        chapter.GetNextRandomPage(PLXObjectCode(0, 4, 1), page);
    return 0;
}
