// Fuzz target: the first four bytes are the container version, the fifth
// chooses the kinds, the rest is the content of folder 0: registry,
// variable math, text info and snapshot records (the first four of each
// eight), then file, file handling, preload and report records, read one
// after another by their 4-byte class keys, each then cloned, compared,
// attached and run on a host with no page. The file and file handling
// actions are not run: their paths come from the input.
#include <vector>

#include "PLXCommon/Actions/PLXActionHost.h"
#include "PLXCommon/Actions/PLXFileAction.h"
#include "PLXCommon/Actions/PLXFileHandlingAction.h"
#include "PLXCommon/Actions/PLXPreloadResourceAction.h"
#include "PLXCommon/Actions/PLXReportAction.h"
#include "PLXCommon/Actions/PLXRegistryAction.h"
#include "PLXCommon/Actions/PLXSnapshotAction.h"
#include "PLXCommon/Actions/PLXTextInfoAction.h"
#include "PLXCommon/Actions/PLXVariableMathAction.h"
#include "PLXFuzzContainer.h"

namespace DataActionRecordsFuzz {

class Host : public PLXActionHost {
public:
    PLXRecursiveObjectContainer* GetPageInstance() override { return nullptr; }
    PLXObjectCode GetHostObjectCode() override { return PLXObjectCode(1, 2, 3); }
    void FireTrigger(PLXTrigger*) override {}
};

PLXActionListEntry* Make(int choice)
{
    switch (choice) {
    case 0: return new PLXRegistryAction;
    case 1: return new PLXVariableMathAction;
    case 2: return new PLXTextInfoAction;
    case 3: return new PLXSnapshotAction;
    case 4: return new PLXFileAction;
    case 5: return new PLXFileHandlingAction;
    case 6: return new PLXPreloadResourceAction;
    default: return new PLXReportAction;
    }
}

} // namespace DataActionRecordsFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    uint8_t kinds = 0;
    std::vector<uint8_t> bytes = PLXFuzzContainer::WrapVersionedKindsInput(data, size, kinds);
    PLXFuzzContainer box(bytes.data(), bytes.size());
    if (!box.IsReady())
        return 0;
    std::vector<PLXActionListEntry*> read = box.ReadEach<PLXActionListEntry>(64, [&](int i) -> PLXActionListEntry* {
        return DataActionRecordsFuzz::Make(((kinds >> ((i % 4) * 2)) & 3) | ((i / 4) & 1) << 2);
    });
    DataActionRecordsFuzz::Host host;
    for (size_t i = 0; i < read.size(); ++i) {
        PLXActionListEntry* copy = read[i]->Clone();
        (void)copy->Equals(read[i]);
        (void)read[i]->Equals(read[(i + 1) % read.size()]);
        read[i]->Attach(&host);
        int32_t kind = 0;
        (void)read[i]->GetDuration(nullptr, kind);
        if (!dynamic_cast<PLXFileAction*>(read[i]) && !dynamic_cast<PLXFileHandlingAction*>(read[i]))
            (void)read[i]->Execute(nullptr, 0);
        read[i]->Detach(&host);
        copy->Release();
    }
    for (PLXActionListEntry* a : read)
        a->Release();
    return 0;
}
