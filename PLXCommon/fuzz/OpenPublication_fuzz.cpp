// Fuzz target: the bytes as a whole publication file, opened as the player
// opens it: the container, folder 0, the publication record with its
// tagged records and property sets, the chapters and the pages' index
// records; then the tree walked and the chapters asked for their windows.
#include "PLXCommon/Objects/PLXContainerIterator.h"
#include "PLXCommon/Publication/PLXChapter.h"
#include "PLXCommon/Publication/PLXPlayerPublication.h"
#include "PLXFuzzContainer.h"
#include "PLXFuzzKinds.h"
#include "PLXFuzzPlayer.h"
#include "rklib2/RKUtil2/RKException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PLXFuzzRegisterKinds();
    PLXFuzzPlayer::RegisterKinds();
    PLXFuzzPlayer player;
    PLXFuzzContainer box(data, size);
    if (!box.IsReady())
        return 0;
    PLXPlayerPublication publication;
    try {
        publication.Read(box.File());
    } catch (const RKFileException&) {
        return 0;
    }
    PLXContainerIterator it(&publication);
    it.Open();
    int n = 0;
    for (auto* c = publication.GetFirstChild(it.GetSlot(), true); c && n < 100000;
         c = publication.GetNextChild(it.GetSlot(), true), ++n) {
        auto* chapter = dynamic_cast<PLXChapter*>(c);
        if (!chapter)
            continue;
        RKRect r;
        chapter->GetWindowRect(r);
        chapter->GetMaximumWindowSize(r);
        PLXRecursiveObjectContainer* page = nullptr;
        chapter->StartRandomOrder(PLXObjectCode(0, 4, 1), page);
    }
    return 0;
}
