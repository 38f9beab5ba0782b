#pragma once
// An operation, named by an action code, that a target object performs.
// Executing hands a copy to the player's request queue and is done at once.
#include "PLXCommon/Actions/PLXActionListEntry.h"
#include "PLXCommon/Files/PLXFile.h"

class PLXObjectAction : public PLXActionListEntry {
public:
    // The host of the action list: replaced by the host's code at attach.
    static constexpr PLXObjectCode kSelf = PLXObjectCode(0, 0, 17);
    static constexpr uint32_t kParameterVersion = 0x04000000;

    PLXObjectAction() : PLXObjectAction(PLXObjectCode(3, 1, 0)) {}
    explicit PLXObjectAction(const PLXObjectCode& classCode) : PLXActionListEntry(classCode) {}
    PLXObjectAction(const PLXObjectAction& other) = default;

    void Read(RKFolderFile& file) override;
    // The object-action fields, in the record already open.
    void ReadActionFields(PLXFile& file);
    bool Equals(PLXActionListEntry* other) override;
    PLXActionListEntry* Clone() override { return new PLXObjectAction(*this); }
    int32_t Attach(PLXActionHost* host) override;
    int32_t GetDuration(PLXRecursiveObjectContainer* page, int32_t& kind) override;
    int32_t Visit(Visitor visitor, intptr_t user) override { return visitor ? visitor(this, user) : 0; }
    void RemapObjectCodes(PLXObjectCodeRemap& remap) override;
    int32_t Execute(PLXActionNotifyCallback* callback, int32_t flag) override;
    virtual bool IsObjectAction() const { return true; }
    // The player could not deliver the action.
    virtual void Abort() {}

    const PLXObjectCode& GetTarget() const { return m_target; }
    void SetTarget(const PLXObjectCode& code) { m_target = code; }
    int32_t GetActionCode() const { return m_actionCode; }
    void SetActionCode(int32_t code) { m_actionCode = code; }
    const PLXObjectCode& GetViewCode() const { return m_view; }
    void SetViewCode(const PLXObjectCode& code) { m_view = code; }
    const PLXObjectCode& GetPageCode() const { return m_page; }
    void SetPageCode(const PLXObjectCode& code) { m_page = code; }
    int32_t GetParameter() const { return m_parameter; }
    void SetParameter(int32_t value) { m_parameter = value; }

protected:
    // The duration the target gives for this action, looked up in the table
    // of the page shown (a page object or one of its instances); 0 when the
    // page has no object with the code.
    int32_t AskTargetDuration(PLXRecursiveObjectContainer* page)
    {
        int32_t duration = 0;
        AskDurationOf(page, m_target, duration);
        return duration;
    }
    // The same asked of the object with the code; false when the page has none.
    bool AskDurationOf(PLXRecursiveObjectContainer* page, const PLXObjectCode& code, int32_t& duration);

private:
    PLXObjectCode m_target = PLXObjectCode::Zero();
    int32_t m_actionCode = 0;
    PLXObjectCode m_view = PLXObjectCode::Zero();
    PLXObjectCode m_page = PLXObjectCode::Zero();
    int32_t m_parameter = 0;
};
