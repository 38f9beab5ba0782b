#pragma once
// One page of a publication: the container of the page's objects inside a
// chapter, its own first instance (the page object serves the first view
// that shows it; further views and every use as a master get copies), the
// page's script scope, the index of its objects by code, and the window
// input recorded for playback.
//
// A page may name a master page; every walk along the master chain stops
// at a page already in the chain, so a page naming itself or a cycle ends
// the chain.
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "PLXCommon/Objects/PLXPageObjectIndex.h"
#include "PLXCommon/Publication/PLXPageInstance.h"
#include "PLXCommon/Publication/PLXPageProperties.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXScriptMethodEntry.h"
#include "rklib2/RKUtil2/RKCriticalSection.h"
#include "rklib2/RKUtil2/RKRect.h"

class PLXBackgroundAppearance;
class PLXCBTOwnerOptions;
class PLXPublication;
class PLXScriptPrototypeCache;
class PLXView;

class PLXPage : public PLXPageInstance, public PLXScriptGlobalObject {
public:
    using PLXPageProperties = ::PLXPageProperties;

    // One recorded window message.
    struct RecordedInput {
        uint32_t message = 0;
        uint32_t wParam = 0;
        uint32_t lParam = 0;
        uint32_t delay = 0; // ms since playback start
        int32_t visit = -1; // the visit it plays in; -1 any
    };

    explicit PLXPage(const PLXObjectCode& code);
    ~PLXPage() override;
    PLXPage(const PLXPage&) = delete;
    PLXPage& operator=(const PLXPage&) = delete;

    // Container.
    bool MatchesChildClass(const PLXObjectCode& code) override
    {
        (void)code;
        return false;
    }
    bool IsPageInstance() const override { return GetObjectCode().classId == 4; }
    PLXPage* AsPageObject() override { return this; }

    // The page as its own instance: its events on itself as action host.
    void FireTrigger(PLXTrigger* probe) override;
    void RegisterEvents() override;
    void UnregisterEvents() override;
    PLXPageProperties* GetInstancePageProperties() override { return GetPageProperties(); }

    // Script scope.
    RKScriptObject* GetScriptObject() override { return static_cast<PLXScriptGlobalObject*>(this); }
    PLXScriptGlobalObject* GetScope() override { return this; }
    RKScriptObject* GetPrototype() override;
    PLXScriptPrototypeObject* CreatePrototype() override;
    static const PLXScriptMethodEntry MethodTable[];
    static constexpr int32_t kPrototypeIndex = 3;

    // Load references and properties: the player page loads on demand.
    virtual PLXPageProperties* GetPageProperties() = 0;
    virtual void AddLoadReference() = 0;
    virtual void ReleaseLoadReference() = 0;
    virtual void UnloadChildren();
    virtual bool IsContentAvailable() { return true; }
    virtual bool IsDownloaded() { return true; }
    virtual void ResizeTo(const RKRect& rect) = 0;
    int32_t GetLoadReferences() const { return m_loadReferences; }
    bool AreChildrenLoaded() const { return m_childrenLoaded; }

    // Reads the page's objects from its object entry in the open folder.
    void LoadChildren(RKFolderFile& file);
    // Registers every object below the page in the object index.
    void RegisterDescendants();

    // Properties as stored, without loading.
    bool IsMasterPage();
    PLXObjectCode GetMasterPageCode();
    // Through the page properties (loading a player page first).
    bool IsPropertyFlagSet();
    bool IsExcludedFromRandomChoice();
    RKRect GetPageRect();
    RKString GetPropertiesName();
    uint32_t GetBackgroundColour();

    PLXPage* GetMasterPage();
    // The appearance elements of the page properties; with deferToMaster,
    // those of the last page of the master chain.
    PLXBackgroundAppearance* GetBackgroundAppearance(bool deferToMaster);
    PLXImageAppearance* GetImageAppearance(bool deferToMaster);
    PLXBorderAppearance* GetBorderAppearance(bool deferToMaster);
    PLXTextureElement* GetTextureElement(bool deferToMaster);
    // The chapter's parent when it is a publication.
    PLXPublication* GetPublication() const;

    // Objects by code.
    PLXRecursiveObjectContainer* FindObjectByCode(const PLXObjectCode& code) const { return m_objects.FindObject(code); }
    bool HasObjectOfClass(int16_t kind, int16_t classId) const { return m_objects.ContainsClass(kind, classId); }
    PLXPageObjectIndex& GetObjectIndex() { return m_objects; }

    // Instances. The page is the first element of the list for its whole
    // life; further views and every use as a master get copies.
    // Shows the page in the view; false (everything undone) when the view
    // refuses it, the page cannot load or showing fails. A structured
    // exception while acquiring, offering or starting passes on.
    bool AttachView(PLXView* view, bool forceCopy = false);
    // Takes the page out of the view; 1.
    int32_t DetachView(PLXView* view);
    // A free instance (the page first, unless forceCopy), with instances of
    // the master chain linked below it; holds a load reference.
    PLXPageInstance* AcquireInstance(bool forceCopy, PLXPageInstance* dependent);
    void ReleaseInstance(PLXPageInstance* instance);
    PLXPageInstance* GetRunViewInstance();
    // The page as the instance's view draws it, on the clipboard as a
    // 24-bit device-independent bitmap; false when nothing was placed.
    bool CopyPictureToClipboard(PLXPageInstance* instance);
    using InstanceList = std::vector<PLXRecursiveObjectContainer*, PLXNodeBlockAllocator<PLXRecursiveObjectContainer*>>;
    const InstanceList& GetInstances() const { return m_instances; }
    bool IsShownIn(PLXView* view);

    // Script scope operations.
    void InitialiseScriptScope();
    void UpdateTitleVariable(PLXRecursiveObjectContainer* instance);
    // Names the instance's objects (and its masters') in the scope, breadth
    // first, the first object of a name winning; script variables stay.
    void ExposeObjects(PLXRecursiveObjectContainer* instance);
    void RemoveObjectVariables(PLXRecursiveObjectContainer* instance);
    void OnHiddenFromRunView(PLXRecursiveObjectContainer* instance) { RemoveObjectVariables(instance); }
    void ResetVariables();
    int32_t GetVisitCounter() const { return m_visitCounter; }

    // Playback of recorded input: the next message when it is due.
    bool GetNextRecordedInput(uint32_t baseTime, uint32_t& message, uint32_t& wParam, uint32_t& lParam,
                              uint32_t& nextDue);
    void AddRecordedInput(const RecordedInput& record) { m_recorded.push_back(record); }
    const std::list<RecordedInput>& GetRecordedInput() const { return m_recorded; }

    // Question frames: a position (0 none), then the frame at each position.
    virtual intptr_t HasQuestionFrames();
    virtual PLXObjectCode GetNextQuestionFrame(PLXCBTOwnerOptions& options, intptr_t& position);

    RKCriticalSection& GetLock() { return m_lock; }

protected:
    void SetChildrenLoaded(bool loaded) { m_childrenLoaded = loaded; }
    // The properties holding the appearance elements (see GetBackgroundAppearance).
    PLXPageProperties* GetAppearanceProperties(bool deferToMaster);
    int32_t m_loadReferences = 0;

private:
    friend class PLXPageLockManager;

    InstanceList m_instances;
    // Instances handed out and not yet released.
    std::vector<PLXPageInstance*> m_acquired;
    bool m_eventsRegistered = false;
    // The page's own prototype where the application keeps none.
    std::unique_ptr<PLXScriptPrototypeCache> m_prototypes;
    std::list<RecordedInput> m_recorded;
    std::list<RecordedInput>::iterator m_cursor;
    bool m_cursorStarted = false;
    int32_t m_visitCounter = -1;
    RKCriticalSection m_lock;
    bool m_childrenLoaded = false;
    PLXPageObjectIndex m_objects;
};

// Holds a page's objects in memory for its life.
class PLXPageLockManager {
public:
    explicit PLXPageLockManager(PLXPage* page) : m_page(page)
    {
        if (m_page)
            m_page->AddLoadReference();
    }
    ~PLXPageLockManager()
    {
        if (m_page)
            m_page->ReleaseLoadReference();
    }
    PLXPageLockManager(const PLXPageLockManager&) = delete;
    PLXPageLockManager& operator=(const PLXPageLockManager&) = delete;

private:
    PLXPage* m_page;
};
