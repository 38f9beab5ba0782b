#include "PLXCommon/Player/PLXPlayer.h"

#include "PLXCommon/Actions/PLXObjectAction.h"
#include "PLXCommon/Actions/PLXPlayerGotoPageAction.h"
#include "PLXCommon/Player/PLXPlayerLinks.h"
#include "PLXCommon/Player/PLXPlayerNavigation.h"
#include "PLXCommon/Objects/PLXContainerIterator.h"
#include "PLXCommon/Database/PLXDatabaseManager.h"
#include "PLXCommon/Player/PLXPrototypeTable.h"
#include "PLXCommon/Player/PLXReportFiles.h"
#include "PLXCommon/Publication/PLXPageInstance.h"
#include "PLXCommon/Publication/PLXTextExpressionManager.h"
#include "PLXCommon/View/IPLXRunViewManager.h"
#include "PLXCommon/View/PLXView.h"
#include "PLXCommon/View/PLXViewContext.h"
#include "platform/RKSysBeep.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysThread.h"
#include "platform/RKSysWindowDefs.h"
#include "rklib2/RKUtil2/IRKRandomNumberManager.h"
#include "rklib2/RKUtil2/IRKThemeManager.h"
#include "rklib2/RKUtil2/RKException.h"
#include "rklib2/RKUtil2/RKMonitorManager.h"
#include "rklib2/RKUtil2/RKUtil2Library.h"
#include "script/RKScriptObjectTable.h"
#include "script/RKScriptStandardObjects.h"

namespace PLXPlayerImpl {

// One drain at a time in the whole process, read and written under the
// player's lock.
bool g_draining = false;

constexpr RKGUID kFontManagerClass = RKMakeGUID("{7AC92E27-9AC6-4EF7-BD3D-47CF537BFC49}");
constexpr RKGUID kThemeClass = RKMakeGUID("{C2C01461-A64D-4EA8-ABCA-5CE79BDFE428}");

// Swallows whatever a delivery throws; exits of the user pass through the
// delivery's own handler first.
template <class F>
void Guarded(F&& f)
{
    try {
        f();
    } catch (RKException* e) {
        delete e;
    } catch (...) {
    }
}

// Drops a reference on every exit.
struct ReleaseOnExit {
    PLXObjectAction* action;
    ~ReleaseOnExit() { action->Release(); }
};

} // namespace PLXPlayerImpl

PLXPlayer::PLXPlayer()
    : PLXActionReceiver(kPlayerCode), m_prototypes(std::make_unique<PLXPrototypeTable>()),
      m_expressions(std::make_unique<PLXTextExpressionManager>()), m_threadId(RKSysGetCurrentThreadId())
{
    RegisterThread();
    // The shared random-number manager exists from the start.
    RKInterfacePtr<IRKRandomNumberManager> random;
    CreateInstance(CLSID_RKRandomNumberManager, IID_IRKRandomNumberManager, random);
}

PLXReportFiles* PLXPlayer::GetReportFiles(bool create)
{
    if (!m_reportFiles && create)
        m_reportFiles = std::make_unique<PLXReportFiles>();
    return m_reportFiles.get();
}

PLXPlayer::~PLXPlayer()
{
    if (m_appInterface) {
        m_appInterface->Release();
        m_appInterface = nullptr;
    }
    if (m_drawingObject)
        m_drawingObject->Close();
    m_drawingObject.Release();
    m_monitors.reset();
    m_searchDictionary.reset();
    m_searchDictionaryLength = 0;
    // The player may go after it left its thread: what the prototypes and
    // the standard objects hold is released into the set's own table.
    RKScriptObjectTable::RunScope scripts(m_standardObjects ? m_standardObjects->GetObjectTable() : nullptr);
    m_prototypes.reset();
    if (m_standardObjects) {
        m_standardObjects->Release();
        m_standardObjects.reset();
    }
    // After the scripts: their database objects use its connection strings.
    m_databases.reset();
    m_expressions.reset();
    m_delayed.DeleteAll();
    ReleasePostedRequests();
    m_themeManager.Release();
    m_fontManager.Release();
    UnregisterThread();
}

PLXPlayer* PLXPlayer::GetCurrentPlayer()
{
    return dynamic_cast<PLXPlayer*>(RKApp::GetCurrent());
}

RKScriptStandardObjects* PLXPlayer::GetStandardObjectSet()
{
    if (!m_standardObjects) {
        m_standardObjects = std::make_unique<RKScriptStandardObjects>();
        m_standardObjects->CreateObjects();
        m_standardObjects->InitialiseAll();
    }
    return m_standardObjects.get();
}

// ---- shared components ----

bool PLXPlayer::CreateFontManager(IRKUnknown* drawText, double first, double second)
{
    // One per thread: fonts find it again as the thread's singleton. Kept as
    // its IRKUnknown (the manager's own interface sits at another address);
    // users ask it for the manager's interface.
    RKInterfacePtr<IRKUnknown> made;
    if (!GetSingleton(PLXPlayerImpl::kFontManagerClass, IID_IRKUnknown, made, drawText, true) || !made)
        return false;
    m_fontManager = made;
    // The manager renders through this interface; its settings are made
    // once, here.
    RKInterfacePtr<IRKDrawText> text;
    if (drawText && drawText->QueryInterface(IID_IRKDrawText, text.GetVoidAddressOf()) && text) {
        const float fraction = 0.85f;
        text->SetScaleFactor(&first);
        text->SetTypesetterValue(&second);
        text->SetFraction(&fraction);
    }
    return true;
}

bool PLXPlayer::CreateDrawingObject(int32_t value)
{
    RKInterfacePtr<IRKDraw> made;
    // The creation byte 1: a new object, which becomes the module's shared one.
    uint8_t fresh = 1;
    if (!CreateInstance(CLSID_RKDraw, IID_IRKDraw, made, &fresh) || !made)
        return false;
    made->Open(&value, nullptr);
    made->CreateStyleManager();
    if (m_drawingObject)
        m_drawingObject->Close();
    m_drawingObject = made;
    return true;
}

bool PLXPlayer::CreateThemeManager()
{
    RKInterfacePtr<IRKThemeManager> made;
    bool flag = true;
    if (!CreateInstance(PLXPlayerImpl::kThemeClass, IID_IRKThemeManager, made, &flag) || !made)
        return false;
    made->Init();
    m_themeManager = static_cast<IRKUnknown*>(made.Get());
    return true;
}

RKMonitorManager* PLXPlayer::GetMonitorManager()
{
    if (!m_monitors)
        m_monitors = std::make_unique<RKMonitorManager>();
    return m_monitors.get();
}

RKScriptObject* PLXPlayer::GetPrototype(int32_t index, PLXScriptEventHandler* object)
{
    return m_prototypes ? m_prototypes->GetPrototype(index, object) : nullptr;
}

RKScriptObject* PLXPlayer::GetDatabaseConstructor()
{
    return m_prototypes ? m_prototypes->GetDatabaseConstructor(GetDatabaseManager()) : nullptr;
}

PLXDatabaseManager* PLXPlayer::GetDatabaseManager()
{
    if (!m_databases)
        m_databases = std::make_unique<PLXDatabaseManager>(this);
    return m_databases.get();
}

bool PLXPlayer::IsInputIdle()
{
    return m_runViews ? m_runViews->IsInputIdle() : true;
}

void PLXPlayer::SetBusy(int32_t value)
{
    m_busy = value;
    if (m_runViews)
        m_runViews->SetBusy(value);
}

void PLXPlayer::UpdateViews()
{
    if (m_runViews)
        m_runViews->UpdateViews();
}

void PLXPlayer::CloseViews()
{
    if (m_runViews)
        m_runViews->CloseViews();
}

void PLXPlayer::SetSearchDictionary(uint8_t* buffer, int32_t length)
{
    m_searchDictionary.reset(buffer);
    m_searchDictionaryLength = buffer ? length : 0;
}

uint8_t* PLXPlayer::TakeSearchDictionary()
{
    m_searchDictionaryLength = 0;
    return m_searchDictionary.release();
}

// ---- request queue ----

void PLXPlayer::QueueRequest(PLXObjectAction* action)
{
    if (!action)
        return;
    RKCriticalSectionLock lock(m_lock);
    m_queue.push_back(action);
    ++m_queued;
}

int32_t PLXPlayer::PostRequest(PLXObjectAction* action)
{
    if (!action)
        return 0;
    if (RKSysGetCurrentThreadId() == m_threadId)
        return DeliverObjectAction(action);
    action->AddRef();
    bool wasEmpty;
    {
        RKCriticalSectionLock lock(m_lock);
        wasEmpty = m_queue.empty();
        m_queue.push_back(action);
        ++m_queued;
    }
    // Ends the player thread's message wait. One wake per burst: while the
    // queue holds requests a wake is on its way, and the drain runs until
    // the queue is empty, so it takes this one too.
    if (wasEmpty)
        RKSysPostThreadMessage(m_threadId, RK_WM_NULL, 0, 0);
    return 1;
}

void PLXPlayer::ScheduleDelayed(PLXObjectAction* action, uint32_t delay)
{
    if (action)
        m_delayed.Schedule(action, GetCurrentTime() + delay);
}

void PLXPlayer::ReleasePostedRequests()
{
    std::deque<PLXObjectAction*> left;
    {
        RKCriticalSectionLock lock(m_lock);
        left.swap(m_taken);
        left.insert(left.end(), m_queue.begin(), m_queue.end());
        m_queue.clear();
        m_queued = 0;
    }
    // Released outside the lock: a release may post again.
    for (PLXObjectAction* a : left)
        a->Release();
}

int32_t PLXPlayer::GetQueuedCount()
{
    return m_queued.load();
}

bool PLXPlayer::HasRequestsToProcess()
{
    RKCriticalSectionLock lock(m_lock);
    return m_queued.load() > 0 && !PLXPlayerImpl::g_draining;
}

void PLXPlayer::ProcessPendingRequests()
{
    using PLXPlayerImpl::g_draining;
    {
        RKCriticalSectionLock lock(m_lock);
        if (g_draining)
            return;
        g_draining = true;
    }
    PLXPlayerImpl::Guarded([this] {
        // The count is atomic, so the emptiness test between the locked
        // takes is no data race.
        while (m_queued.load() > 0) {
            if (m_taken.empty()) {
                // Everything that has arrived, in order, in one step.
                RKCriticalSectionLock lock(m_lock);
                m_taken.swap(m_queue);
            }
            if (m_taken.empty())
                continue;
            PLXObjectAction* action = m_taken.front();
            m_taken.pop_front();
            --m_queued;
            PLXPlayerImpl::ReleaseOnExit drop{action};
            PostRequest(action);
        }
        m_delayed.RunDue(GetCurrentTime());
    });
    RKCriticalSectionLock lock(m_lock);
    g_draining = false;
}

void PLXPlayer::RemoveQueuedRequests(const PLXObjectCode& view, const PLXObjectCode& page)
{
    std::deque<PLXObjectAction*> removed;
    {
        RKCriticalSectionLock lock(m_lock);
        for (std::deque<PLXObjectAction*>* queue : {&m_taken, &m_queue})
            for (auto it = queue->begin(); it != queue->end();) {
                if ((*it)->GetViewCode() == view && (*it)->GetPageCode() == page) {
                    removed.push_back(*it);
                    it = queue->erase(it);
                    --m_queued;
                } else {
                    ++it;
                }
            }
    }
    for (PLXObjectAction* a : removed)
        a->Release();
}

void PLXPlayer::RemoveRequestsForInstances(PLXPageInstance* instance, PLXView* view)
{
    if (!view)
        return;
    const PLXObjectCode viewCode = view->GetObjectCode();
    for (PLXPageInstance* i = instance; i; i = i->GetNextInstance()) {
        const PLXObjectCode pageCode = i->GetPageCode();
        RemoveQueuedRequests(viewCode, pageCode);
        m_delayed.CancelFor(viewCode, pageCode);
    }
}

// ---- delivery ----

int32_t PLXPlayer::DeliverObjectAction(PLXObjectAction* action)
{
    if (!action)
        return 0;
    action->AddRef();
    PLXPlayerImpl::ReleaseOnExit drop{action};
    PLXViewContext context(action);
    if (action->GetTarget() == kBroadcastCode)
        return BroadcastObjectAction(action);
    int32_t answer = 0;
    bool failed = false;
    try {
        answer = DeliverTo(action, context);
    } catch (RKException* e) {
        delete e;
        failed = true;
    } catch (...) {
        failed = true;
    }
    if (failed) {
        PLXPlayerImpl::Guarded([action] { action->Abort(); });
        return 0;
    }
    return answer;
}

int32_t PLXPlayer::DeliverTo(PLXObjectAction* action, PLXViewContext& context)
{
    PLXActionReceiver* target = FindReceiver(action->GetTarget(), action->GetViewCode(), action->GetPageCode());
    if (!target) {
        // An object of a page lying below the view's top page.
        auto* view = dynamic_cast<PLXView*>(
            FindReceiver(action->GetViewCode(), PLXObjectCode::Zero(), PLXObjectCode::Zero()));
        PLXPageInstance* top = view ? view->GetPageInstance() : nullptr;
        for (PLXPageInstance* i = top ? top->GetNextInstance() : nullptr; i && !target; i = i->GetNextInstance())
            target = FindReceiver(action->GetTarget(), i->GetViewCode(), i->GetPageCode());
    }
    if (!target) {
        action->Abort();
        return 0;
    }
    int32_t answer = target->ReceiveAction(action, &context);
    if (answer == 0)
        action->Abort();
    return answer;
}

int32_t PLXPlayer::BroadcastObjectAction(PLXObjectAction* action)
{
    if (!action || !m_runViews)
        return 0;
    auto* copy = static_cast<PLXObjectAction*>(action->Clone());
    if (!copy)
        return 0;
    PLXPlayerImpl::ReleaseOnExit drop{copy};
    int32_t result = 0;
    for (int32_t v = 0; v < m_runViews->GetViewCount(); ++v) {
        PLXView* view = m_runViews->GetViewAt(v);
        PLXPageInstance* top = view ? view->GetPageInstance() : nullptr;
        if (!top || !top->GetView())
            continue;
        copy->SetViewCode(top->GetViewCode());
        for (PLXPageInstance* instance = top; instance; instance = instance->GetNextInstance()) {
            copy->SetPageCode(instance->GetPageCode());
            copy->SetTarget(instance->GetPageCode());
            {
                PLXViewContext context(copy);
                result |= instance->ReceiveAction(copy, &context);
            }
            PLXContainerIterator it(instance);
            it.Open();
            for (PLXRecursiveObjectContainer* object = instance->GetFirstChild(it.GetSlot(), true); object;
                 object = instance->GetNextChild(it.GetSlot(), true)) {
                copy->SetTarget(object->GetObjectCode());
                result |= DeliverObjectAction(copy);
            }
        }
    }
    return result;
}

PLXActionReceiver* PLXPlayer::FindReceiver(const PLXObjectCode& target, const PLXObjectCode& view,
                                           const PLXObjectCode& page)
{
    PLXObjectCode code = target;
    if (code.HasClass(0, 2))
        code.classId = 3;
    if (code.HasClass(0, 3) && m_runViews)
        if (PLXView* found = m_runViews->FindViewByCode(code))
            return found;
    if (code == kPlayerCode)
        return this;
    if (code == kSoundManagerCode)
        if (PLXActionReceiver* sound = GetSoundManagerReceiver())
            return sound;
    if (code == kPrinterCode)
        if (PLXActionReceiver* printer = GetPrinterReceiver())
            return printer;
    // The bookmarks answer through their publication, which hands them the
    // delivery context.
    if ((code.HasClass(0, 1) || code == kBookmarksCode) && m_publication)
        return m_publication;
    return m_receivers.Find(code, view, page);
}

PLXRecursiveObjectContainer* PLXPlayer::FindObject(const PLXObjectCode& code)
{
    return m_publication ? m_publication->FindChildByCode(code, true) : nullptr;
}

// ---- the player's own actions ----

void PLXPlayer::Beep(int32_t parameter)
{
    const bool standard = parameter == 0 || parameter == 16 || parameter == 32 || parameter == 48 || parameter == 64;
    RKSysMessageBeep(standard ? uint32_t(parameter) : 0xFFFFFFFFu);
}

int32_t PLXPlayer::ReceiveAction(PLXObjectAction* action, PLXViewContext* context)
{
    (void)context;
    if (!action)
        return 0;
    switch (action->GetActionCode()) {
    case kBeep:
        Beep(action->GetParameter());
        return 1;
    case kNavigate:
    case kNavigateByExpression:
        NavigateToPage(action, true);
        return 1;
    case kExit: {
        if (dynamic_cast<PLXPlayerGotoPageAction*>(action)) {
            ExitPublication(action);
            return 1;
        }
        auto* exit = new PLXPlayerGotoPageAction;
        PLXPlayerImpl::ReleaseOnExit drop{exit};
        exit->SetTarget(action->GetTarget());
        exit->SetPageCode(action->GetPageCode());
        exit->SetViewCode(action->GetViewCode());
        exit->SetActionCode(action->GetActionCode());
        exit->SetSecondCode(PLXObjectCode(0, 0, 5));
        exit->SetDestination(PLXObjectCode::Zero());
        ExitPublication(exit);
        return 1;
    }
    case kQuit:
        return Quit();
    case kSearch:
        LaunchSearch(action->GetParameter(), false);
        return 1;
    case kLink:
        return OpenLink(action) ? 1 : 0;
    case kShowCursor:
    case kHideCursor:
        return SetCursorVisible(action) ? 1 : 0;
    case kProgram:
        return RunProgram(action) ? 1 : 0;
    default:
        return 0;
    }
}

// Bodies given by navigation, the shell and the player services.
bool PLXPlayer::GotoPage(PLXRecursiveObjectContainer* page, PLXView* view, bool start, bool record) { return PLXPlayerNavigation::GotoPage(*this, page, view, start, record); }
bool PLXPlayer::GotoPageByName(const char* name, PLXView* view) { return PLXPlayerNavigation::GotoPageByName(*this, name, view); }
bool PLXPlayer::NavigateToPage(PLXObjectAction* action, bool start) { return PLXPlayerNavigation::NavigateToPage(*this, action, start); }
bool PLXPlayer::ExitPublication(PLXObjectAction* action) { return PLXPlayerNavigation::ExitPublication(*this, action); }
int32_t PLXPlayer::Quit() { return 0; }
bool PLXPlayer::OpenLink(PLXObjectAction* action) { return PLXPlayerLinks::OpenLink(*this, action); }

uint32_t PLXPlayer::GetReaderWindow() const
{
    if (m_runViews)
        for (int32_t i = 0; i < m_runViews->GetViewCount(); ++i)
            if (PLXView* view = m_runViews->GetViewAt(i))
                if (view->GetWindow())
                    return view->GetWindow();
    return 0;
}
bool PLXPlayer::RunProgram(PLXObjectAction* action) { return PLXPlayerLinks::RunProgram(*this, action); }
bool PLXPlayer::SetCursorVisible(PLXObjectAction* action) { return PLXPlayerLinks::SetCursorVisible(*this, action); }
int32_t PLXPlayer::OpenScriptLink(const char* text) { return PLXPlayerLinks::OpenScriptLink(*this, text); }
void PLXPlayer::LaunchSearch(int32_t, bool) {}
bool PLXPlayer::EnsurePageAvailable(PLXRecursiveObjectContainer*) { return true; }
