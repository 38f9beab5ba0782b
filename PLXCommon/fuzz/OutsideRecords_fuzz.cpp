// Fuzz target: the first four bytes are the container version, the fifth
// chooses the kinds (bit i % 8 set: an e-mail record, else a publication
// update record), the rest is the content of folder 0, read record after
// record by their 4-byte class keys. Each is cloned and must equal its
// copy; the e-mail recipients are classed and the update's question is
// made; updates are run on a host without a player, which copies nothing.
#include <vector>

#include "PLXCommon/Actions/PLXActionHost.h"
#include "PLXCommon/Actions/PLXEmailAction.h"
#include "PLXCommon/Actions/PLXPublicationUpdateAction.h"
#include "PLXFuzzContainer.h"

namespace OutsideRecordsFuzz {

class Host : public PLXActionHost {
public:
    PLXRecursiveObjectContainer* GetPageInstance() override { return nullptr; }
    PLXObjectCode GetHostObjectCode() override { return PLXObjectCode(1, 2, 3); }
    void FireTrigger(PLXTrigger*) override {}
};

void Look(PLXActionListEntry* a, Host& host)
{
    if (auto* mail = dynamic_cast<PLXEmailAction*>(a)) {
        for (const RKString& r : mail->GetRecipients()) {
            RKString address;
            (void)PLXEmailAction::RecipientClass(r, address);
        }
        // Sent only by a hosted run; without a host nothing reaches the composer.
        if (mail->Execute(nullptr, 0) != 1)
            __builtin_trap();
        return;
    }
    auto* update = static_cast<PLXPublicationUpdateAction*>(a);
    (void)PLXPublicationUpdateAction::QuestionText(update->GetSource().GetText(), "/pub/", {"a", "b"});
    if (update->Execute(nullptr, 0) != 2)
        __builtin_trap();
    update->Attach(&host);
    (void)update->Execute(nullptr, 0);
    update->Detach(&host);
}

} // namespace OutsideRecordsFuzz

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
        return (kinds >> (i % 8)) & 1 ? static_cast<PLXActionListEntry*>(new PLXEmailAction)
                                       : new PLXPublicationUpdateAction;
    });
    OutsideRecordsFuzz::Host host;
    for (size_t i = 0; i < read.size(); ++i) {
        PLXActionListEntry* copy = read[i]->Clone();
        if (!copy->Equals(read[i]))
            __builtin_trap();
        (void)read[i]->Equals(read[(i + 1) % read.size()]);
        OutsideRecordsFuzz::Look(read[i], host);
        copy->Release();
    }
    for (PLXActionListEntry* a : read)
        a->Release();
    return 0;
}
