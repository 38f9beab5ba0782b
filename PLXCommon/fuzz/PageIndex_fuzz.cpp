// Fuzz target: the first four bytes are the container version, the rest
// the content of folder 0. A page reads its index record (the entry keyed
// by its code) from it, then its content folder (folder 0 again when the
// record names folder 0), and answers what the player asks of it.
#include "PLXCommon/Actions/PLXCBTOwnerOptions.h"
#include "PLXCommon/Publication/PLXPlayerPage.h"
#include "PLXFuzzContainer.h"
#include "PLXFuzzKinds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    PLXFuzzRegisterKinds();
    std::vector<uint8_t> bytes = PLXFuzzContainer::WrapVersionedInput(data, size);
    PLXFuzzContainer box(bytes.data(), bytes.size());
    if (!box.IsReady())
        return 0;
    PLXPlayerPage page(PLXObjectCode(0, 4, 1));
    try {
        page.Read(box.File());
    } catch (const RKFileException&) {
    }
    // The content folder lies at the top level.
    box.File().CloseFolder();
    try {
        page.ReadContent(box.File());
    } catch (const RKFileException&) {
    }
    uint8_t key[4] = {0, 0, 0, 0};
    try {
        box.File().OpenFolder(key, 4, false, false, true);
    } catch (const RKFileException&) {
        return 0;
    }
    PLXCBTOwnerOptions options;
    intptr_t position = page.HasQuestionFrames();
    for (int i = 0; position != 0 && i < 100000; ++i)
        page.GetNextQuestionFrame(options, position);
    uint32_t m, w, l, due;
    for (size_t i = 0; i <= page.GetRecordedInput().size(); ++i)
        page.GetNextRecordedInput(0, m, w, l, due);
    (void)page.IsMasterPage();
    (void)page.GetMasterPageCode();
    page.UnloadChildren();
    return 0;
}
