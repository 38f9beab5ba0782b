#pragma once
// The browser support component the browser object creates by class id: a
// late-bound host object that attaches a web control (a page on the
// platform's web engine) in a window it is given, and the control itself,
// driven by name as a web browser control is ("Navigate", "GoBack",
// "GoForward", "GoHome", "Refresh", "Stop", "Busy") with the print command
// through its command target. It also hosts a given Flash control in place,
// in a window of its own inside the given one: the control is stepped and
// its picture shown on that window's timer, the reader's mouse over that
// window goes to it, and its own members ("LoadMovie", "Play", "Stop" ...)
// are the hosted control's.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/RKSysWindowDefs.h"
#include "rklib2/RKUtil2/IRKLibraryEntryPoint.h"
#include "rklib2/RKUtil2/RKDispatchObject.h"

class RKSysComUnknown;
class RKSysWebView;
class PLXBrowserFlashSite;

inline constexpr RKGUID CLSID_PLXBrowserHost = RKMakeGUID("{FC598BEF-F90F-11D0-BE5A-00403338E4FF}");
inline constexpr RKGUID IID_IRKOleCommandTarget = RKMakeGUID("{B722BCCB-4E68-101B-A2BC-00AA00404770}");

// Command ids and options of the command target.
enum : uint32_t {
    RK_OLECMDID_PRINT = 6,
    RK_OLECMDEXECOPT_PROMPTUSER = 1,
    RK_OLECMDEXECOPT_DONTPROMPTUSER = 2,
};

class IRKOleCommandTarget : public virtual IRKUnknown {
public:
    // No command group here (null); answers an automation status.
    virtual int32_t Exec(const RKGUID* group, uint32_t command, uint32_t option, const RKVariant* in,
                         RKVariant* out) = 0;

protected:
    ~IRKOleCommandTarget() = default;
};

// The hosted web control.
class PLXBrowserControl : public RKDispatchObject, public virtual IRKOleCommandTarget {
public:
    explicit PLXBrowserControl(std::unique_ptr<RKSysWebView> view);
    ~PLXBrowserControl() override;

    bool QueryInterface(RKREFIID iid, void** out) override;
    int32_t Exec(const RKGUID* group, uint32_t command, uint32_t option, const RKVariant* in, RKVariant* out) override;

    RKSysWebView* GetView() const { return m_view.get(); }
    RKSysHWND GetWindow() const;
    // "GoHome" goes to the first address navigated to.
    const std::string& GetHome() const { return m_home; }

private:
    std::unique_ptr<RKSysWebView> m_view;
    std::string m_home;
};

// A Flash control handed to "AttachToControl": automation values carry no
// bare object, so the control travels in this holder (one reference).
// The holder also carries where the movie's FSCommand calls go (command,
// arguments), on the window's thread.
class PLXHostedControl : public RKDispatchObject {
public:
    using CommandHandler = std::function<void(const std::string& command, const std::string& arguments)>;
    explicit PLXHostedControl(RKSysComUnknown* control, CommandHandler onCommand = {});
    ~PLXHostedControl() override;
    RKSysComUnknown* Get() const { return m_control; }
    const CommandHandler& GetCommandHandler() const { return m_onCommand; }

private:
    RKSysComUnknown* m_control;
    CommandHandler m_onCommand;
};

class PLXBrowserHost : public RKDispatchObject {
public:
    PLXBrowserHost();
    ~PLXBrowserHost() override;

    // Why the last attach failed ("" when it did not).
    const std::string& GetProblem() const { return m_problem; }

private:
    int32_t AttachToWebInterface(RKSysHWND host);
    int32_t AttachToControl(RKSysHWND host, IRKDispatch* control);
    void Detach();

    PLXBrowserControl* m_control = nullptr; // one reference
    PLXBrowserFlashSite* m_flash = nullptr;  // one reference
    std::string m_problem;
};

// The module that offers the host object by its class id.
IRKLibraryEntryPoint* PLXGetBrowserLibraryEntryPoint();
