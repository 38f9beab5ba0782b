#pragma once
// Base of every placed object: the view and page it runs in (which make it
// findable as an action receiver), its authored events, attachment to a
// running page instance, the start, show and hide cascades, clones and
// renumbering of the codes copies hold.
#include <cstdint>

#include "PLXCommon/Actions/PLXActionHost.h"
#include "PLXCommon/Actions/PLXEventList.h"
#include "PLXCommon/Objects/PLXRecursiveObjectContainer.h"
#include "PLXCommon/Resources/PLXResourceUser.h"
#include "PLXCommon/Script/PLXScriptMethodEntry.h"

class PLXObjectCodeRemap;

class PLXObject : public PLXRecursiveObjectContainer, public PLXResourceUser, public PLXActionHost {
public:
    static constexpr uint32_t kNameVersion = 0x5000008; // names are stored above it
    // The rows every placed object's script class includes ("GetPage").
    static const PLXScriptMethodEntry MethodTable[];

    // The properties level holding the event list.
    class PLXObjectObjectProperties : public PLXRecursiveObjectContainer::PLXRecursiveObjectContainerProperties {
    public:
        PLXObjectObjectProperties() = default;
        PLXObjectObjectProperties(const PLXObjectObjectProperties& other);
        void Read(RKFolderFile& file) override;
        void CopyFrom(const PLXObjectProperties& other) override;
        PLXObjectProperties* Clone() const override { return new PLXObjectObjectProperties(*this); }
        PLXEventList& GetEventList() { return m_events; }

    protected:
        // The level's fields inside its open record: events, then "ADDR".
        void ReadLevel(RKFolderFile& file);

    private:
        PLXEventList m_events;
    };

    explicit PLXObject(const PLXObjectCode& code) : PLXRecursiveObjectContainer(code) {}
    // Code, name, view and page codes of the other, and clones of its children.
    PLXObject(const PLXObject& other);
    ~PLXObject() override;

    void Read(RKFolderFile& file) override;
    int32_t ReceiveAction(PLXObjectAction* action, PLXViewContext* context) override;
    PLXObjectCode GetViewCode() const override { return m_viewCode; }
    PLXObjectCode GetPageCode() const override { return m_pageCode; }

    virtual void Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag);
    virtual void Detach(PLXRecursiveObjectContainer* pageInstance);
    virtual void Start();
    virtual void Show(int32_t depth);
    virtual void Hide(int32_t depth);
    // The flag: for a text object, its text rather than its picture.
    virtual bool CopyToClipboard(bool flag = false)
    {
        (void)flag;
        return true;
    }
    virtual PLXObject* Clone() const = 0;
    virtual int32_t GetActionDuration(PLXObjectAction* action, int32_t& value)
    {
        (void)action;
        (void)value;
        return 0;
    }
    virtual void RemapObjectCodes(PLXObjectCodeRemap& remap);

    // PLXResourceUser.
    PLXScriptGlobalObject* GetScriptScope() override;

    // PLXActionHost.
    PLXRecursiveObjectContainer* GetPageInstance() override;
    PLXObjectCode GetHostObjectCode() override { return GetObjectCode(); }
    void FireTrigger(PLXTrigger* probe) override;

    PLXRecursiveObjectContainer* GetPage();
    bool HasActionsFor(PLXTrigger* probe);
    // 700 to 704 to every run view, only while attached to the on-screen run view.
    void PostSynchronizationEvent(int32_t code);
    void PostSynchronizationEndEvent(int32_t code) { PostSynchronizationEvent(code); }

    PLXView* GetView() const { return m_view; }
    bool IsAttachedToRunView() const { return m_inRunView; }
    // The event list of the current properties, when they are of this level.
    PLXEventList* GetEventList();

private:
    PLXView* m_view = nullptr;
    PLXObjectCode m_viewCode = PLXObjectCode::Zero();
    PLXObjectCode m_pageCode = PLXObjectCode::Zero();
    bool m_inRunView = false;
    PLXEventList* m_listening = nullptr; // the list attached while in the run view
};
