// Fuzz target: the first four bytes are the container version, the fifth
// chooses the kinds, the rest is the content of folder 0: action records
// read one after another (object actions and go-to-page actions, by their
// 4-byte class keys), each then cloned, compared, attached and measured.
#include <memory>
#include <vector>

#include "PLXCommon/Actions/PLXActionHost.h"
#include "PLXCommon/Actions/PLXPlayerGotoPageAction.h"
#include "PLXFuzzContainer.h"
#include "PLXFuzzKinds.h"

namespace ActionRecordsFuzz {

class Host : public PLXActionHost {
public:
    PLXRecursiveObjectContainer* GetPageInstance() override { return nullptr; }
    PLXObjectCode GetHostObjectCode() override { return PLXObjectCode(1, 2, 3); }
    void FireTrigger(PLXTrigger*) override {}
};

} // namespace ActionRecordsFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    PLXFuzzRegisterKinds();
    uint32_t version = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
    const uint8_t kinds = data[4];
    std::vector<uint8_t> bytes = PLXFuzzContainer::WrapAsFolder(0, version, data + 5, size - 5);
    PLXFuzzContainer box(bytes.data(), bytes.size());
    if (!box.IsReady())
        return 0;
    std::vector<PLXObjectAction*> read;
    for (int i = 0; i < 64; ++i) {
        PLXObjectAction* a = (kinds >> (i % 8)) & 1 ? new PLXPlayerGotoPageAction : new PLXObjectAction;
        try {
            a->Read(box.File());
        } catch (const RKFileException&) {
            a->Release();
            break;
        }
        read.push_back(a);
    }
    ActionRecordsFuzz::Host host;
    for (size_t i = 0; i < read.size(); ++i) {
        PLXActionListEntry* copy = read[i]->Clone();
        (void)copy->Equals(read[i]);
        (void)read[i]->Equals(read[(i + 1) % read.size()]);
        read[i]->Attach(&host);
        int32_t kind = 0;
        (void)read[i]->GetDuration(nullptr, kind);
        copy->Release();
    }
    for (PLXObjectAction* a : read)
        a->Release();
    return 0;
}
