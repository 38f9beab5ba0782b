#pragma once
// The player core: an action receiver (code 0/0/1) and the application of
// this layer. Holds the request queue any thread may post to, the delayed
// list, the receiver table, the shared engine components, the script
// prototype table and the text expression manager. The application built
// on it supplies the publication file, the file manager and the window side,
// and sets the resource, sound and run-view managers.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>

#include "PLXCommon/Actions/PLXDelayedActionQueue.h"
#include "PLXCommon/Objects/PLXActionReceiver.h"
#include "PLXCommon/Objects/PLXActionReceiverTable.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "draw/IRKDraw.h"
#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKCriticalSection.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKString.h"
#include "rklib2/RKUtil2/RKUpdateTargetRegistry.h"

class IPLXRunViewManager;
class PLXClockManager;
class PLXEmbeddedFontManager;
class PLXIdleTimer;
class PLXJoystickManager;
class PLXRecorderManager;
class PLXReportFiles;
class PLXSCORMManager;
class PLXTextFileManager;
class PLXObjectAction;
class PLXPageInstance;
class PLXPrototypeTable;
class PLXDatabaseManager;
class PLXRecursiveObjectContainer;
class PLXScriptEventHandler;
class PLXTextExpressionManager;
class PLXView;
class RKMonitorManager;
class RKScriptObject;
class RKScriptStandardObjects;

class PLXPlayer : public PLXActionReceiver, public PLXApp {
public:
    static constexpr PLXObjectCode kPlayerCode = PLXObjectCode(0, 0, 1);
    static constexpr PLXObjectCode kSoundManagerCode = PLXObjectCode(0, 0, 2);
    static constexpr PLXObjectCode kPrinterCode = PLXObjectCode(0, 0, 12);
    static constexpr PLXObjectCode kBookmarksCode = PLXObjectCode(0, 0, 14);
    static constexpr PLXObjectCode kBroadcastCode = PLXObjectCode(0, 0, 18);
    // Player action codes.
    enum ActionCode : int32_t {
        kBeep = 100, kNavigate = 101, kExit = 102, kQuit = 103, kSearch = 105, kLink = 107, kShowCursor = 111,
        kHideCursor = 112, kNavigateByExpression = 121, kProgram = 1000,
    };

    PLXPlayer();
    ~PLXPlayer() override;
    PLXPlayer(const PLXPlayer&) = delete;
    PLXPlayer& operator=(const PLXPlayer&) = delete;

    // ---- PLXApp ----
    RKUpdateTargetRegistry* GetUpdateTargetRegistry() override { return &m_updateRegistry; }
    RKScriptStandardObjects* GetStandardObjectSet() override;
    PLXActionReceiverTable* GetActionReceiverTable() override { return &m_receivers; }
    // Request queue (any thread).
    void QueueRequest(PLXObjectAction* action) override;
    int32_t PostRequest(PLXObjectAction* action) override;
    void ScheduleDelayed(PLXObjectAction* action, uint32_t delay) override;
    int32_t BroadcastObjectAction(PLXObjectAction* action) override;
    PLXActionReceiver* FindReceiver(const PLXObjectCode& target, const PLXObjectCode& view,
                                    const PLXObjectCode& page) override;
    PLXResourceManager* GetResourceManager() override { return m_resourceManager; }
    PLXSoundManager* GetPlayerSoundManager() override { return m_soundManager; }
    PLXTextExpressionManager* GetTextExpressionManager() override { return m_expressions.get(); }

    // Shared components, made by class id through the application's
    // modules: false until a library registers the class.
    virtual RKInterfacePtr<IRKUnknown> GetDrawingObject()
    {
        return RKInterfacePtr<IRKUnknown>(static_cast<IRKUnknown*>(m_drawingObject.Get()));
    }
    virtual RKInterfacePtr<IRKUnknown> GetFontManager() { return m_fontManager; }
    virtual RKInterfacePtr<IRKUnknown> GetThemeManager() { return m_themeManager; }
    // The font manager over the drawing object's text interface; the two
    // numbers and 0.85 become that interface's scale, typesetter and
    // fraction settings.
    virtual bool CreateFontManager(IRKUnknown* drawText, double first, double second);
    // The shared drawing object, opened with the value and the engine's
    // own paths, then started (its style manager made).
    virtual bool CreateDrawingObject(int32_t value);
    virtual bool CreateThemeManager();
    RKMonitorManager* GetMonitorManager() override;
    // The prototype at the index, made through the asking object on the
    // first request; the script "Database" constructor.
    RKScriptObject* GetPrototype(int32_t index, PLXScriptEventHandler* object) override;
    RKScriptObject* GetDatabaseConstructor() override;
    PLXDatabaseManager* GetDatabaseManager() override;
    // Managers their own subsystems make; none in the core.
    virtual PLXRecorderManager* GetRecorderManager() { return nullptr; }
    virtual PLXSCORMManager* GetSCORMManager() { return nullptr; }
    virtual PLXTextFileManager* GetTextFileManager() { return nullptr; }
    virtual PLXClockManager* GetClockManager() { return nullptr; }
    virtual PLXEmbeddedFontManager* GetEmbeddedFontManager() { return nullptr; }
    virtual PLXJoystickManager* GetJoystickManager() { return nullptr; }
    virtual PLXIdleTimer* GetIdleTimer() { return nullptr; }
    // The report files, made on the first request with create set; null
    // before that.
    virtual PLXReportFiles* GetReportFiles(bool create);
    virtual bool IsInputIdle();
    virtual void SetBusy(int32_t value);
    int32_t GetBusy() const { return m_busy; }

    // ---- queue and delivery ----
    // The drain: queued requests in posting order, then the due delayed
    // actions. Re-entered from inside a delivery it does nothing.
    void ProcessPendingRequests();
    // Releases, unrun, every action other threads posted and the player
    // thread has not taken yet.
    void ReleasePostedRequests();
    void RemoveQueuedRequests(const PLXObjectCode& view, const PLXObjectCode& page);
    void RemoveRequestsForInstances(PLXPageInstance* instance, PLXView* view);
    int32_t DeliverObjectAction(PLXObjectAction* action);
    PLXRecursiveObjectContainer* FindObject(const PLXObjectCode& code);
    int32_t GetQueuedCount();
    // Requests queued that a drain would take now: none while one runs.
    bool HasRequestsToProcess();
    PLXDelayedActionQueue& GetDelayedActions() { return m_delayed; }
    uint32_t GetPlayerThreadId() const { return m_threadId; }

    // ---- action receiver ----
    int32_t ReceiveAction(PLXObjectAction* action, PLXViewContext* context) override;
    virtual bool CanExecute() { return true; }

    // Operations that navigation, the shell and the player services give
    // their bodies; here they do nothing and answer false (0).
    virtual void SetNavigationFlag(bool flag) { (void)flag; }
    virtual bool GotoPage(PLXRecursiveObjectContainer* page, PLXView* view, bool start, bool record);
    virtual bool GotoPageByName(const char* name, PLXView* view);
    virtual bool NavigateToPage(PLXObjectAction* action, bool start);
    // Answers true.
    virtual bool ExitPublication(PLXObjectAction* action);
    virtual int32_t Quit();
    virtual bool OpenLink(PLXObjectAction* action);
    virtual bool RunProgram(PLXObjectAction* action);
    virtual bool SetCursorVisible(PLXObjectAction* action);
    virtual int32_t GetHostMode() { return 0; }
    virtual int32_t OpenScriptLink(const char* text);
    virtual void LaunchSearch(int32_t parameter, bool flag);
    // Whether the page's data is at hand (a download may still be arriving).
    virtual bool EnsurePageAvailable(PLXRecursiveObjectContainer* page);

    // ---- what the application sets ----
    void SetResourceManager(PLXResourceManager* manager) { m_resourceManager = manager; }
    void SetSoundManager(PLXSoundManager* manager) { m_soundManager = manager; }
    void SetRunViewManager(IPLXRunViewManager* manager) { m_runViews = manager; }
    IPLXRunViewManager* GetRunViewManager() const { return m_runViews; }
    // The window a question to the reader belongs to: the first run view's
    // (0 when none shows).
    uint32_t GetReaderWindow() const;
    // An interface the application hands over; released first at destruction.
    void SetApplicationInterface(IRKUnknown* object) { m_appInterface = object; }
    // The root of the open publication (not owned), or null.
    void SetPublicationObject(PLXRecursiveObjectContainer* publication) { m_publication = publication; }
    PLXRecursiveObjectContainer* GetPublicationObject() const { return m_publication; }
    // The receivers of the sound manager (0/0/2) and the printer (0/0/12):
    // those subsystems answer here; none in the core.
    virtual PLXActionReceiver* GetSoundManagerReceiver() { return nullptr; }
    virtual PLXActionReceiver* GetPrinterReceiver() { return nullptr; }
    void UpdateViews();
    void CloseViews();

    // ---- values the publication reader hands over ----
    // Takes ownership of the buffer.
    void SetSearchDictionary(uint8_t* buffer, int32_t length);
    const uint8_t* GetSearchDictionary() const { return m_searchDictionary.get(); }
    int32_t GetSearchDictionaryLength() const { return m_searchDictionaryLength; }
    // Hands the buffer over (to the search plug-in).
    uint8_t* TakeSearchDictionary();
    void SetBrowserFlag(uint8_t value) { m_browserFlag = value; }
    uint8_t GetBrowserFlag() const { return m_browserFlag; }

    // ---- flags ----
    bool GetSearchFilter() const { return m_searchFilter != 0; }
    void SetSearchFilter(bool on) { m_searchFilter = on; }
    bool IsQuitPrompting() const { return m_quitPrompt != 0; }
    void SetQuitPrompting(bool on) { m_quitPrompt = on; }
    bool GetCursorFlag() const { return m_cursorFlag != 0; }
    void SetCursorFlag(bool on) { m_cursorFlag = on; }
    bool GetDisplayChanged() const { return m_displayChanged != 0; }
    void SetDisplayChanged(bool on) { m_displayChanged = on; }
    bool IsClosing() const { return m_closing != 0; }
    void SetClosing(bool on) { m_closing = on; }
    const RKString& GetProgramPath() const { return m_programPath; }
    void SetProgramPath(const char* path) { m_programPath = path ? path : ""; }

    // The calling thread's player, or null.
    static PLXPlayer* GetCurrentPlayer();

private:
    // The player's own beep: the standard sound types, anything else -1.
    static void Beep(int32_t parameter);
    int32_t DeliverTo(PLXObjectAction* action, PLXViewContext& context);

    uint8_t m_searchFilter = 0;
    PLXResourceManager* m_resourceManager = nullptr;
    PLXSoundManager* m_soundManager = nullptr;
    IPLXRunViewManager* m_runViews = nullptr;
    IRKUnknown* m_appInterface = nullptr;
    std::unique_ptr<RKMonitorManager> m_monitors;
    RKInterfacePtr<IRKUnknown> m_fontManager;
    RKInterfacePtr<IRKDraw> m_drawingObject;
    RKInterfacePtr<IRKUnknown> m_themeManager;
    RKUpdateTargetRegistry m_updateRegistry;
    std::unique_ptr<RKScriptStandardObjects> m_standardObjects;
    std::unique_ptr<PLXPrototypeTable> m_prototypes;
    std::unique_ptr<PLXReportFiles> m_reportFiles;
    std::unique_ptr<PLXDatabaseManager> m_databases;
    std::unique_ptr<PLXTextExpressionManager> m_expressions;
    PLXActionReceiverTable m_receivers;
    uint8_t m_quitPrompt = 0;
    uint8_t m_browserFlag = 0;
    std::unique_ptr<uint8_t[]> m_searchDictionary;
    int32_t m_searchDictionaryLength = 0;
    int32_t m_busy = 0;
    PLXRecursiveObjectContainer* m_publication = nullptr;
    // Request queue: guarded by m_lock. The drain takes what has arrived in
    // one step into m_taken (player thread only; the requests there are still
    // queued, and still removed by RemoveQueuedRequests) so that it does not
    // take the lock once per request against the posting threads. The count
    // covers both, so the drain's emptiness test needs no lock.
    std::deque<PLXObjectAction*> m_queue;
    std::deque<PLXObjectAction*> m_taken;
    std::atomic<int32_t> m_queued{0};
    PLXDelayedActionQueue m_delayed;
    uint32_t m_threadId = 0;
    RKCriticalSection m_lock;
    uint8_t m_cursorFlag = 1;
    uint8_t m_displayChanged = 0;
    uint8_t m_closing = 0;
    RKString m_programPath;
};
