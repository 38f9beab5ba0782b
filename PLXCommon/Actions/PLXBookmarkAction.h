#pragma once
// The bookmark action (class 3/24, codes 950 to 955): performed by the
// publication's bookmark list. Its stored object code is kept and compared;
// the list takes no decision on it.
#include "PLXCommon/Actions/PLXObjectAction.h"

class PLXBookmarkAction : public PLXObjectAction {
public:
    enum Code : int32_t {
        kAdd = 950, kEdit = 951, kNext = 952, kPrevious = 953, kCurrent = 954, kRemoveAll = 955,
    };

    PLXBookmarkAction() : PLXBookmarkAction(PLXObjectCode(3, 24, 0)) {}
    explicit PLXBookmarkAction(const PLXObjectCode& classCode) : PLXObjectAction(classCode) {}
    PLXBookmarkAction(const PLXBookmarkAction& other) = default;

    // The object-action fields, then the object code (null when missing).
    void Read(RKFolderFile& file) override;
    // Equals stays the object action's; this compares the stored fields too.
    bool IsEqual(PLXActionListEntry* other);
    PLXActionListEntry* Clone() override { return new PLXBookmarkAction(*this); }

    const PLXObjectCode& GetStoredObject() const { return m_object; }
    void SetStoredObject(const PLXObjectCode& code) { m_object = code; }

private:
    PLXObjectCode m_object;
};
