#pragma once
// The root of an opened publication's object tree: the container of the
// chapters (and of the script definition objects), the owner of the
// publication properties, the outermost script scope, and the answer to the
// player's navigation questions (pages by code and by name, next, previous,
// first and start pages), chapter passwords, window settings and database
// data sources.
//
// Master pages are skipped by every next, previous, first and start page
// search; lookups by code include them.
#include <cstdint>
#include <memory>
#include <vector>

#include "PLXCommon/Objects/PLXRecursiveObjectContainer.h"
#include "PLXCommon/Publication/PLXPublicationProperties.h"
#include "PLXCommon/Script/PLXObjectCodeGenerator.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXScriptMethodEntry.h"
#include "rklib2/RKUtil2/RKRect.h"
#include "rklib2/RKUtil2/RKString.h"
#include "rklib2/RKUtil2/RKUpdateTarget.h"

class PLXBookmarks;
class PLXCBTManager;
class PLXPage;
class PLXPublicationBookmarks;
class PLXPublicationStateStore;
class PLXScriptDefinitionObject;
class PLXScriptPrototypeCache;
class PLXSnapshotList;

class PLXPublication : public PLXRecursiveObjectContainer, public PLXScriptGlobalObject, public RKUpdateTarget {
public:
    static constexpr int16_t kChapterClass = 2;
    static constexpr int16_t kPageClass = 4;
    static constexpr int16_t kScriptDefinitionClass = 13;

    explicit PLXPublication(const PLXObjectCode& code);
    ~PLXPublication() override;
    PLXPublication(const PLXPublication&) = delete;
    PLXPublication& operator=(const PLXPublication&) = delete;

    // Container.
    bool MatchesChildClass(const PLXObjectCode& code) override { return code.kind == 0 && code.classId == 2; }
    int32_t ReceiveAction(PLXObjectAction* action, PLXViewContext* context) override;
    virtual bool IsPublication() { return GetObjectCode().classId == 1; }
    // The current properties when they are publication properties, else null.
    virtual PLXPublicationProperties* GetPublicationProperties();

    // Script scope. The prototype is the application's shared one when it
    // keeps them, else the publication's own.
    RKScriptObject* GetScriptObject() override { return static_cast<PLXScriptGlobalObject*>(this); }
    PLXScriptGlobalObject* GetScope() override { return this; }
    RKScriptObject* GetPrototype() override;
    PLXScriptPrototypeObject* CreatePrototype() override;
    static const PLXScriptMethodEntry MethodTable[];
    static constexpr int32_t kPrototypeIndex = 4;

    // A run: resets scripts and objects, sets the system variables and
    // turns the one-second clock on.
    virtual void Start();
    // The clock: refreshes the time variables; next due a second later.
    bool UpdateScheduled(uint32_t time, uint32_t& next) override;
    // The time variables for the clock time and a calendar time (seconds since 1970).
    void SetTimeVariables(uint32_t time, int64_t calendar);
    PLXObjectCodeGenerator& GetObjectCodeGenerator() { return m_codes; }

    // The reader's bookmarks: the publication's own unless others are set
    // (not owned; null gives back its own).
    void SetBookmarks(PLXPublicationBookmarks* bookmarks);
    PLXPublicationBookmarks* GetBookmarks() const { return m_bookmarks; }
    // The saved-state file, made by the first state method (through the
    // factory when one is set).
    using StateStoreFactory = PLXPublicationStateStore* (*)();
    static void SetStateStoreFactory(StateStoreFactory factory);
    PLXPublicationStateStore* GetStateStore(bool create);
    // The state file's path when a script gives none: the publication's
    // folder and base name with ".state".
    RKString GetDefaultStatePath() const;

    // Navigation. Each answers true and sets the page only when found.
    virtual bool FindPage(const PLXObjectCode& code, PLXPage*& page);
    bool FindPageByName(const char* name, PLXPage*& page);
    bool FindNextPage(const PLXObjectCode& code, PLXPage*& page, bool includeMasters);
    bool FindPreviousPage(const PLXObjectCode& code, PLXPage*& page);
    PLXObjectCode GetFirstPageCode(bool includeMasters);
    PLXPage* GetStartPageForView(int32_t view);
    PLXObjectCode GetFirstChapterCode();
    PLXObjectCode GetPasswordFailPage();
    PLXRecursiveObjectContainer* FindObject(const PLXObjectCode& code);
    // Pages as the page-number script methods count them: non-master pages
    // in reading order, 0-based; -1 when the code is not such a page.
    int32_t GetPageIndex(const PLXObjectCode& code);
    PLXPage* GetPageAt(int32_t index);
    int32_t GetPageTotal();

    // Chapter passwords.
    virtual bool CheckChapterPassword(const PLXObjectCode& chapter);

    // Window settings.
    void GetWindowStyle(uint32_t& style, uint32_t& extendedStyle);
    void GetTitle(RKString& title, bool& hasCaption);
    bool IsFullScreen();
    void GetClientSize(RKRect& rect);
    void PlaceWindow(RKRect& rect);
    bool IsAlwaysOnTop();
    bool GetFullScreenViewFlag();
    bool AllowsBookmarkList();
    bool GetBehaviourBit4();
    bool GetBehaviourBit5();
    uint32_t GetBackgroundColour();

    // The connection string for a data-source name ("" when none matches).
    virtual RKString ResolveDataSource(const char* name);

    // Saves the bookmarks (read again on next use) and drops the snapshots.
    virtual void Close();
    void ResetVariables();
    // The current state into the state file's memory, when there is a state file.
    void RecordStateSnapshot();
    // Each script definition child runs its script again.
    void RestartScriptDefinitions();
    // Script definition children stop; the clock stops and the run is over.
    void Stop();
    // Each made on first use and kept.
    virtual PLXSnapshotList* GetSnapshotList();
    virtual PLXCBTManager* GetTestManager();

    void GetGuid(uint8_t guid[16]) const;
    void SetGuid(const uint8_t guid[16]);
    RKString GetPath() const { return m_location; }
    void SetPath(const char* path) { m_location = path ? path : ""; }
    uint32_t GetStartTime() const { return m_startTime; }
    void SetStartTime(uint32_t time) { m_startTime = time; }

    // The chapter's page, when the child is a page.
    static PLXPage* AsPage(PLXRecursiveObjectContainer* child);
    static bool IsChapter(PLXRecursiveObjectContainer* child);
    static PLXScriptDefinitionObject* AsScriptDefinition(PLXRecursiveObjectContainer* child);

protected:
    // A folder text with "<NAME>" parts replaced by the scope's variables
    // ("SYSTEM_PUBLICATION_DIR" defaults to the publication's folder).
    RKString ResolveFolderText(const RKString& text);

private:
    void SetSystemVariables();

    // The pages of the chapters in reading order, for the navigation
    // searches, made again whenever a tree has changed since (PLXTreeStamp).
    // The codes and flags lie apart from the page pointers, so a walk reads
    // one small record per page.
    struct PageSlot {
        PLXObjectCode code;
        int32_t chapter = 0; // the chapter's index among the publication's children
        bool master = false;
    };
    void UpdatePageList();
    std::vector<PageSlot> m_pageSlots;
    std::vector<PLXPage*> m_pageObjects;
    uint64_t m_pageListStamp = 0;

    uint32_t m_startTime = 0xFFFFFFFF;
    PLXObjectCodeGenerator m_codes;
    std::unique_ptr<PLXBookmarks> m_ownBookmarks;
    PLXPublicationBookmarks* m_bookmarks = nullptr;
    std::unique_ptr<PLXPublicationStateStore> m_stateStore;
    std::unique_ptr<PLXSnapshotList> m_snapshots;
    std::unique_ptr<PLXCBTManager> m_testManager;
    std::unique_ptr<PLXScriptPrototypeCache> m_prototypes;
    RKString m_location;
    uint8_t m_guid[16] = {};
};
