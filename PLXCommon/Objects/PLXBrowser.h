#pragma once
// The object that shows a web page (or a Flash movie) in a window of its
// own inside the page, with a status line under it. The web control comes
// from the browser host object (class id, late-bound by name), which puts a
// page of the platform's web engine in the window; when it cannot be made
// the window says so, and a page the publication asks to open goes to the
// reader's own browser when the object allows it.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "PLXCommon/Objects/PLXWindowedGraphicalObject.h"
#include "PLXCommon/Resources/PLXResourceIdentifier.h"
#include "PLXCommon/View/PLXRunView.h"
#include "platform/RKSysWindowDefs.h"
#include "rklib2/RKUtil2/RKDispatchInvoker.h"
#include "rklib2/RKUtil2/RKString.h"

class PLXBrowserAction;
class RKSysWindowDC;

class PLXBrowser : public PLXWindowedGraphicalObject {
public:
    static constexpr uint32_t kPageTextVersion = 0x5000034; // up to it the page is a text
    static constexpr int32_t kPrototypeIndex = 17;
    static constexpr int32_t kCreateErrorText = 2637;
    static constexpr uint32_t kPollMs = 300;

    class PLXBrowserProperties : public PLXGraphicalObject::PLXGraphicalObjectProperties {
    public:
        PLXBrowserProperties() = default;
        PLXBrowserProperties(const PLXBrowserProperties& other) = default;
        PLXBrowserProperties& operator=(const PLXBrowserProperties&) = delete;
        // The graphical level, then the browser's fields.
        void Read(RKFolderFile& file) override;
        void CopyFrom(const PLXObjectProperties& other) override;
        PLXObjectProperties* Clone() const override { return new PLXBrowserProperties(*this); }

        uint8_t navigateAtStart = 1;
        PLXResourceIdentifier page;
        uint8_t askFirst = 0;
        uint8_t border = 1;
        uint8_t statusBar = 1;
        uint32_t requestFlag = 0;
        uint8_t openExternally = 0; // a record without the field opens externally
        RKString text;
    };

    // The host window's messages: it paints itself; a recorded move lays
    // the window out again.
    class BrowserChildWindowCallback : public PLXRunView::ChildWindowCallback {
    public:
        explicit BrowserChildWindowCallback(PLXBrowser& owner) : m_owner(owner) {}
        bool FilterMessage(uint32_t message, uint32_t word, uint32_t data) override;
        void OnPositionRecorded() override { m_owner.Reposition(); }

    private:
        PLXBrowser& m_owner;
    };

    explicit PLXBrowser(const PLXObjectCode& code) : PLXWindowedGraphicalObject(code) {}
    // The properties; no window, no control.
    PLXBrowser(const PLXBrowser& other) : PLXWindowedGraphicalObject(other) {}
    ~PLXBrowser() override;

    virtual PLXBrowserProperties* GetBrowserProperties();
    int32_t GetPrototypeIndex() const override { return kPrototypeIndex; }

    int32_t ReceiveAction(PLXObjectAction* action, PLXViewContext* context) override;
    void Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag) override;
    void Detach(PLXRecursiveObjectContainer* pageInstance) override;
    void Start() override;
    void Show(int32_t depth) override;
    void Hide(int32_t depth) override;
    void SetRect(const RKRect& rect, bool redraw) override;
    using PLXGraphicalObject::SetRect;

    // Attaches the web control in the host window; when it cannot, the
    // window says so.
    bool CreateControl();
    // Navigates to the request's address (the stored page when it is
    // empty), or to the named variable's value for code 982.
    void Navigate(const PLXBrowserAction* request);
    void Navigate(const RKString& address);
    void Stop();
    void Back();
    void Forward();
    void Home();
    void Refresh();
    void Print(bool prompt);
    void Poll();
    void Reposition();
    // The address the reader's browser may be given: a web or file address,
    // or a local path; anything else is refused.
    static bool IsOpenableAddress(const char* address);
    // Test access to the registry step.
    static bool SaveBrowserFlagsForTest(const RKString& address, std::string& key) { return SaveBrowserFlags(address, key); }
    static void RestoreBrowserFlagsForTest(const std::string& key) { RestoreBrowserFlags(key); }

    RKSysHWND GetHostWindow() const { return m_hostWindow; }
    RKSysHWND GetControlWindow() const { return m_controlWindow; }
    IRKDispatch* GetControl() const { return m_control.GetDispatch(); }
    bool IsCreated() const { return m_created != 0; }
    int32_t GetMode() const { return m_mode; }
    int32_t GetBusy() const { return m_busy; }
    // The polls waiting to run: never more than one chain.
    int32_t GetPendingPolls() const { return m_pendingPolls; }
    // What the failed control left in the window.
    bool ShowsCreateError() const { return m_createError; }

    static const PLXScriptMethodEntry MethodTable[];
    PLXScriptPrototypeObject* CreatePrototype() override;

private:
    void PaintHost();
    int32_t PaintStatus(RKSysWindowDC* dc);
    int32_t UpdateStatus();
    void ShowCreateError();
    void StartPoll();
    void OpenInDefaultBrowser(const RKString& address);
    // Calls a method of the control without arguments: busy, status, poll.
    void Command(const char* name);
    void ReleaseControl();
    // A Flash movie's FSCommand call, kept to run from the host window's
    // queue.
    void OnFSCommand(const std::string& command, const std::string& arguments);
    void RunFSCommands();
    // Around a navigation to a local file: the file class's "BrowserFlags"
    // is set aside as "RK_BrowserFlags" and put back afterwards.
    static bool SaveBrowserFlags(const RKString& address, std::string& key);
    static void RestoreBrowserFlags(const std::string& key);
    // The stored page, or the given text as a file name, resolved to a path
    // or an address.
    RKString ResolveAddress(const RKString& text);

    BrowserChildWindowCallback m_callback{*this};
    RKSysHWND m_hostWindow = 0;
    RKSysHWND m_controlWindow = 0;
    RKDispatchInvoker m_host;
    RKDispatchInvoker m_control;
    int32_t m_busyId = -2000;
    int32_t m_created = 0;
    int32_t m_mode = 0;
    int32_t m_busy = 0;
    int32_t m_painted = 0;
    int32_t m_pendingPolls = 0;
    bool m_createError = false;
    // What the hosted movie's calls reach; null once the browser is gone.
    std::shared_ptr<PLXBrowser*> m_self = std::make_shared<PLXBrowser*>(this);
    std::vector<std::pair<std::string, std::string>> m_commands;
};
