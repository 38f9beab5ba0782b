#pragma once
// A player of the tests' own (recording the operations navigation, the shell
// and the player services give their bodies), run views of the tests' own
// over a run-view list, a page that is its own instance and scope, and a
// receiver that records what it gets.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "PLXCommon/Actions/PLXMouseTrigger.h"
#include "PLXCommon/Actions/PLXKeyboardTrigger.h"
#include "PLXCommon/Actions/PLXAutoStartTrigger.h"
#include "PLXCommon/Actions/PLXCustomTrigger.h"
#include "PLXCommon/Actions/PLXSynchronizationTrigger.h"
#include "PLXCommon/Actions/PLXObjectAction.h"
#include "PLXCommon/Player/PLXPlayer.h"
#include "PLXCommon/Publication/PLXPage.h"
#include "PLXCommon/Publication/PLXPageInstance.h"
#include "PLXCommon/Publication/PLXPageProperties.h"
#include "PLXCommon/Publication/PLXPlayerPageManager.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/View/IPLXRunViewManager.h"
#include "PLXCommon/View/PLXView.h"
#include "PLXCommon/View/PLXViewContext.h"
#include "platform/RKSysThread.h"

class PLXTestPlayer : public PLXPlayer {
public:
    // Released while this is still the application whose sound manager
    // the released sound requests ask for.
    ~PLXTestPlayer() override { ReleasePostedRequests(); }
    RKSysInstance GetResourceInstance() override { return nullptr; }
    RKSoundManager* GetSoundManager() override { return nullptr; }
    PLXCompiledFilePool* GetCompiledFile() override { return pool; }
    PLXFileManager* GetFileManager() override { return files; }
    PLXPageManager* GetPageManager() override { return &pages; }

    bool NavigateToPage(PLXObjectAction* a, bool start) override { return Note("navigate", a, start); }
    bool ExitPublication(PLXObjectAction* a) override
    {
        Note("exit", a, false);
        return true;
    }
    int32_t Quit() override
    {
        log.push_back("quit");
        return quitAnswer;
    }
    bool OpenLink(PLXObjectAction* a) override { return Note("link", a, false) && answer; }
    bool RunProgram(PLXObjectAction* a) override { return Note("program", a, false) && answer; }
    bool SetCursorVisible(PLXObjectAction* a) override { return Note("cursor", a, false) && answer; }
    void LaunchSearch(int32_t parameter, bool flag) override
    {
        log.push_back("search " + std::to_string(parameter) + (flag ? " on" : " off"));
    }

    PLXCompiledFilePool* pool = nullptr;
    PLXFileManager* files = nullptr;
    PLXPlayerPageManager pages;
    std::vector<std::string> log;
    // The action the last recorded operation got (class code, second code).
    PLXObjectCode lastClass, lastSecond, lastDestination;
    int32_t quitAnswer = 1;
    bool answer = true;

private:
    bool Note(const char* what, PLXObjectAction* a, bool start);
};

#include "PLXCommon/Actions/PLXPlayerGotoPageAction.h"

inline bool PLXTestPlayer::Note(const char* what, PLXObjectAction* a, bool start)
{
    log.push_back(std::string(what) + " " + std::to_string(a->GetActionCode()) + (start ? " start" : ""));
    lastClass = a->GetObjectCode();
    if (auto* g = dynamic_cast<PLXPlayerGotoPageAction*>(a)) {
        lastSecond = g->GetSecondCode();
        lastDestination = g->GetDestination();
    }
    return true;
}

// Stands in for the real run views: a stack of page instances and its code.
class PLXTestView : public PLXView {
public:
    explicit PLXTestView(int32_t number, int32_t kind = kRunView)
        : PLXView(PLXObjectCode(0, 3, number)), m_kind(kind)
    {
    }
    bool ProcessPendingUpdates() override { return true; }
    bool ShowPageInstance(PLXPageInstance* instance) override
    {
        top = instance;
        return true;
    }
    bool HidePageInstance(PLXPageInstance* instance) override
    {
        if (top == instance)
            top = nullptr;
        return true;
    }
    int32_t GetViewKind() override { return m_kind; }
    bool ReceivesInput() override { return m_kind == kRunView; }
    PLXPageInstance* GetPageInstance() override { return top; }
    RKSysHWND GetWindow() override { return 0; }
    bool RefreshPage() override { return true; }
    void ClearMouseCapture() override { ++captureClears; }
    int32_t ReceiveAction(PLXObjectAction* action, PLXViewContext* context) override
    {
        (void)context;
        received.push_back(action->GetActionCode());
        return 1;
    }
    PLXPageInstance* top = nullptr;
    int32_t captureClears = 0;
    std::vector<int32_t> received;

private:
    int32_t m_kind;
};

class PLXTestRunViews : public IPLXRunViewManager {
public:
    int32_t GetViewCount() override { return int32_t(views.size()); }
    PLXView* GetViewAt(int32_t index) override { return views[size_t(index)]; }
    PLXView* FindViewByCode(const PLXObjectCode& code) override
    {
        for (PLXView* v : views)
            if (v->GetObjectCode() == code)
                return v;
        return nullptr;
    }
    void UpdateViews() override { ++updates; }
    void CloseViews() override {}
    bool IsInputIdle() override { return true; }
    void SetBusy(int32_t value) override { busy = value; }
    std::vector<PLXView*> views;
    int32_t updates = 0;
    int32_t busy = 0;
};

// A page that is its own first instance and its own script scope, and
// records the triggers fired into it as text ("mouse 2", "key 800401 65 256").
// A stored page whose properties are its default set (at a given size);
// loading and its events do nothing.
class PLXTestStoredPage : public PLXPage {
public:
    explicit PLXTestStoredPage(int32_t unique) : PLXPage(PLXObjectCode(0, 4, unique))
    {
        GetPropertySets().SetOwner(this);
        GetPropertySets().CreateDefaultSet();
    }
    PLXTestStoredPage(int32_t unique, const RKRect& rect) : PLXTestStoredPage(unique)
    {
        GetPageProperties()->rect = rect;
    }
    ~PLXTestStoredPage() override
    {
        PLXScriptGlobalObject::ClearProperties();
        DeleteChildren();
    }
    PLXObjectProperties* CreateProperties() override { return new PLXPageProperties; }
    PLXPageProperties* GetPageProperties() override
    {
        return dynamic_cast<PLXPageProperties*>(GetPropertySets().GetCurrent());
    }
    void AddLoadReference() override {}
    void ReleaseLoadReference() override {}
    void ResizeTo(const RKRect& rect) override { ScaleContentsTo(GetPageProperties()->rect, rect); }
    void RegisterEvents() override {}
    void UnregisterEvents() override {}
    void FireTrigger(PLXTrigger*) override {}
};

class PLXTestPage : public PLXPageInstance, public PLXScriptGlobalObject {
public:
    explicit PLXTestPage(int32_t number) : PLXPageInstance(PLXObjectCode(0, 4, number), nullptr)
    {
        GetPropertySets().CreateDefaultSet();
        Initialise();
    }
    ~PLXTestPage() override
    {
        PLXScriptGlobalObject::ClearProperties();
        DeleteChildren();
    }
    PLXObjectProperties* CreateProperties() override { return new PLXPageProperties; }
    PLXPageProperties* Props() { return dynamic_cast<PLXPageProperties*>(GetPropertySets().GetCurrent()); }
    void RegisterEvents() override { events.push_back("register"); }
    void UnregisterEvents() override { events.push_back("unregister"); }
    void FireTrigger(PLXTrigger* probe) override
    {
        if (auto* m = dynamic_cast<PLXMouseTrigger*>(probe))
            triggers.push_back("mouse " + std::to_string(m->GetEvent()));
        else if (auto* k = dynamic_cast<PLXKeyboardTrigger*>(probe))
            triggers.push_back("key " + Hex(uint32_t(k->GetEvent())) + " " + std::to_string(k->GetKey()) + " " +
                               std::to_string(k->GetModifiers()));
        else if (auto* s = dynamic_cast<PLXAutoStartTrigger*>(probe))
            triggers.push_back("autostart " + Hex(uint32_t(s->GetEvent())));
        else if (auto* y = dynamic_cast<PLXSynchronizationTrigger*>(probe))
            triggers.push_back("sync " + std::to_string(y->GetEventCode()) + " " +
                               std::to_string(y->GetSource().uniqueNumber));
        else if (auto* c = dynamic_cast<PLXCustomTrigger*>(probe))
            triggers.push_back(std::string("custom ") + c->GetName().GetText());
        else
            triggers.push_back("other");
    }
    // The scope's script object for the event handlers.
    RKScriptObject* GetScriptObject() override { return static_cast<PLXScriptGlobalObject*>(this); }
    PLXScriptGlobalObject* GetScope() override { return this; }

    std::vector<std::string> triggers;
    std::vector<std::string> events;

private:
    static std::string Hex(uint32_t v)
    {
        char b[16];
        std::snprintf(b, sizeof b, "%X", v);
        return b;
    }
};

// A registered receiver that records the actions it gets and the thread.
class PLXTestReceiver : public PLXActionReceiver {
public:
    PLXTestReceiver(const PLXObjectCode& own, const PLXObjectCode& view, const PLXObjectCode& page)
        : PLXActionReceiver(own), m_view(view), m_page(page)
    {
        Register();
    }
    int32_t ReceiveAction(PLXObjectAction* action, PLXViewContext* context) override
    {
        codes.push_back(action->GetActionCode());
        threads.push_back(RKSysGetCurrentThreadId());
        runView = context ? context->GetRunView() : nullptr;
        if (onReceive)
            onReceive(action);
        return answer;
    }
    PLXObjectCode GetViewCode() const override { return m_view; }
    PLXObjectCode GetPageCode() const override { return m_page; }

    std::vector<int32_t> codes;
    std::vector<uint32_t> threads;
    PLXView* runView = nullptr;
    std::function<void(PLXObjectAction*)> onReceive;
    int32_t answer = 1;

private:
    PLXObjectCode m_view, m_page;
};

// An action that counts its aborts.
class PLXTestAction : public PLXObjectAction {
public:
    PLXTestAction(const PLXObjectCode& target, int32_t code, const PLXObjectCode& view = PLXObjectCode::Zero(),
                  const PLXObjectCode& page = PLXObjectCode::Zero())
    {
        SetTarget(target);
        SetActionCode(code);
        SetViewCode(view);
        SetPageCode(page);
    }
    PLXActionListEntry* Clone() override { return new PLXTestAction(*this); }
    void Abort() override { ++aborts; }
    int32_t aborts = 0;
};
