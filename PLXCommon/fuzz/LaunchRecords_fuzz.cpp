// Fuzz target: the first four bytes are the container version, the rest is
// the content of folder 0: launch action records (either layout, by the
// version) read one after another by their 4-byte class keys, each cloned
// and compared, its companion names checked as the player checks them.
#include <vector>

#include "PLXCommon/Actions/PLXLaunchAction.h"
#include "PLXCommon/Player/PLXPlayerLinks.h"
#include "PLXFuzzContainer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    std::vector<uint8_t> bytes = PLXFuzzContainer::WrapVersionedInput(data, size);
    PLXFuzzContainer box(bytes.data(), bytes.size());
    if (!box.IsReady())
        return 0;
    std::vector<PLXLaunchAction*> read = box.ReadAll<PLXLaunchAction>(64);
    for (size_t i = 0; i < read.size(); ++i) {
        PLXActionListEntry* copy = read[i]->Clone();
        if (!read[i]->IsEqual(copy))
            __builtin_trap();
        (void)read[i]->IsEqual(read[(i + 1) % read.size()]);
        for (const IPLXLaunchAction::EmbeddedFile& f : read[i]->GetEmbeddedFiles())
            (void)PLXPlayerLinks::IsPlainFileName(f.name);
        (void)PLXLaunchAction::CompleteAddress(read[i]->GetLinkText());
        copy->Release();
    }
    for (PLXLaunchAction* a : read)
        a->Release();
    return 0;
}
