#pragma once
// Saves the picture the reader sees: a snapshot of the page into the
// publication's snapshot store (119), or an image file the author names,
// PNG or JPEG by its extension (120). Finishes at once. Class code 3/128.
#include "PLXCommon/Actions/PLXActionListEntry.h"
#include "PLXCommon/Files/PLXStringField.h"

class PLXSnapshotAction : public PLXActionListEntry {
public:
    enum : int32_t { kSnapshot = 119, kSaveImage = 120 };

    PLXSnapshotAction();
    explicit PLXSnapshotAction(const PLXObjectCode& code);
    // A copy has no host.
    PLXSnapshotAction(const PLXSnapshotAction& other);

    void Read(RKFolderFile& file) override;
    bool Equals(PLXActionListEntry* other) override;
    PLXActionListEntry* Clone() override { return new PLXSnapshotAction(*this); }
    int32_t Attach(PLXActionHost* host) override;
    void Detach(PLXActionHost* host) override;
    int32_t Visit(Visitor visitor, intptr_t user) override { return visitor(this, user); }
    void RemapObjectCodes(PLXObjectCodeRemap&) override {}
    // 2 without a host; otherwise 1, whatever was written.
    int32_t Execute(PLXActionNotifyCallback* callback, int32_t flag) override;

    void SetCommand(int32_t command) { m_command = command; }
    void SetFileName(const char* name) { m_fileName = name; }

private:
    int32_t m_command = kSnapshot;
    PLXStringField m_fileName;
    PLXActionHost* m_host = nullptr;
};
