// Fuzz target: the first four bytes are the container version, the fifth
// chooses the kinds (bit i % 8 set: a learning-management record, else an
// object-list show record), the rest is the content of folder 0, read
// record after record by their 4-byte class keys; each is then cloned,
// compared, remapped, attached and run on a host with no page, and
// detached.
#include <vector>

#include "PLXCommon/Actions/PLXActionHost.h"
#include "PLXCommon/Actions/PLXObjectCodeRemap.h"
#include "PLXCommon/Actions/PLXPowerpointShowAction.h"
#include "PLXCommon/Actions/PLXSCORMAction.h"
#include "PLXFuzzContainer.h"

namespace LMSActionRecordsFuzz {

class Host : public PLXActionHost {
public:
    PLXRecursiveObjectContainer* GetPageInstance() override { return nullptr; }
    PLXObjectCode GetHostObjectCode() override { return PLXObjectCode(1, 2, 3); }
    void FireTrigger(PLXTrigger*) override {}
};

} // namespace LMSActionRecordsFuzz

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
        return (kinds >> (i % 8)) & 1 ? static_cast<PLXActionListEntry*>(new PLXSCORMAction) : new PLXPowerpointShowAction;
    });
    LMSActionRecordsFuzz::Host host;
    PLXObjectCodeRemap remap;
    remap.AddPair(PLXObjectCode(0, 14, 8), PLXObjectCode(0, 14, 9));
    remap.AddPair(PLXObjectCode(0, 4, 2), PLXObjectCode(0, 4, 3));
    for (size_t i = 0; i < read.size(); ++i) {
        PLXActionListEntry* copy = read[i]->Clone();
        (void)copy->Equals(read[i]);
        (void)read[i]->Equals(read[(i + 1) % read.size()]);
        copy->RemapObjectCodes(remap);
        read[i]->Attach(&host);
        int32_t kind = 0;
        (void)read[i]->GetDuration(nullptr, kind);
        (void)read[i]->Execute(nullptr, 0);
        read[i]->Detach(&host);
        copy->Release();
    }
    for (PLXActionListEntry* a : read)
        a->Release();
    return 0;
}
