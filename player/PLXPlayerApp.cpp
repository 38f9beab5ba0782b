#include "player/PLXPlayerApp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "PLXCommon/Actions/PLXPlayerGotoPageAction.h"
#include "PLXCommon/Files/PLXCompiledFile.h"
#include "PLXCommon/Files/PLXCompiledFilePool.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXCommon/Objects/PLXObjectCodeWalk.h"
#include "PLXCommon/Publication/PLXPlayerPage.h"
#include "PLXCommon/Publication/PLXPublication.h"
#include "PLXCommon/Publication/PLXPublicationProperties.h"
#include "PLXCommon/Publication/PLXTextExpressionManager.h"
#include "PLXCommon/Resources/PLXResourceIdentifier.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysCursor.h"
#include "platform/RKSysDebug.h"
#include "platform/RKSysFault.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysThread.h"
#include "platform/RKSysWindow.h"
#include "player/PLXPlayerClassRegistrations.h"
#include "player/PLXPlayerCommandLine.h"
#include "player/PLXPlayerFileManager.h"
#include "player/PLXPlayerHost.h"
#include "player/PLXPlayerMessageLoop.h"
#include "rklib2/RKFile2/IRKStreamingFile.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKInternetFile.h"
#include "rklib2/RKUtil2/RKException.h"
#include "rklib2/RKUtil2/RKSplitPath.h"
#include "rklib2/RKUtil2/RKUrlParts.h"
#include "script/RKScriptValue.h"

void RKInstallNewHandler();

// The loop's view of the application: the player's registry, delayed list
// and queue, the cover rule and the idle work.
class PLXPlayerApp::LoopHost : public PLXPlayerLoopHost {
public:
    explicit LoopHost(PLXPlayerApp& app) : m_app(app) {}

    void SetCurrentTime(uint32_t now) override { m_app.SetCurrentTime(now); }
    void CloseCoverWhenDue(uint32_t now) override
    {
        if (m_app.m_coverShown && int32_t(now - m_app.m_loadStart) > int32_t(kCoverMinimumMs) &&
            m_app.m_closeCoverPending)
            m_app.DeleteCover();
    }
    bool HasUpdateTargets() override { return m_app.GetUpdateTargetRegistry()->HasTargets(); }
    uint32_t GetUpdateDueTime() override { return m_app.GetUpdateTargetRegistry()->GetNextDueTime(); }
    bool HasTimedActions() override { return !m_app.GetDelayedActions().IsEmpty(); }
    uint32_t GetTimedActionDueTime() override { return m_app.GetDelayedActions().NextDueTime(); }
    bool IsInactivityTimerActive() override { return m_app.m_idleTimer.IsRunning(); }
    uint32_t GetInactivityCheckTime() override
    {
        return m_app.m_idleTimer.IsRunning() ? m_app.m_idleTimer.GetNextCheckTime() : kNever;
    }
    void CheckInactivity() override
    {
        if (m_app.m_idleTimer.IsRunning())
            m_app.m_idleTimer.Update();
    }
    void DispatchUpdateTargets(uint32_t now) override { m_app.GetUpdateTargetRegistry()->Dispatch(now, false); }
    void UpdateTextExpressions() override
    {
        if (PLXTextExpressionManager* expressions = m_app.GetTextExpressionManager())
            expressions->UpdateExpressions();
    }
    void ProcessPendingRequests() override { m_app.ProcessPendingRequests(); }
    // The oldest loaded page not in use goes; the run views' idle
    // notifications, the memory budget and the image cache have no
    // managers in this program yet.
    void DoIdleWork() override { m_app.m_pageManager.EvictIdlePage(); }
    void UpdateViews() override { m_app.UpdateViews(); }
    bool HandleEscapeKey() override { return m_app.HandleEscapeKey(); }

private:
    PLXPlayerApp& m_app;
};

PLXPlayerApp::PLXPlayerApp(RKSysInstance instance, PLXPlayerHost* host)
    : m_instance(instance), m_host(host), m_idleTimer(*this)
{
    // The registrations live in this library: make sure they ran.
    PLXPlayerClassRegistrations::RegisterAll();
    m_fileManager = std::make_unique<PLXPlayerFileManager>(host);
    m_translations = std::make_unique<PLXTranslationManager>();
    m_loopHost = std::make_unique<LoopHost>(*this);
}

PLXPlayerApp::~PLXPlayerApp()
{
    DeleteCover();
    m_publication.reset();
    m_pool.reset();
    m_fileManager.reset();
    m_options.RemoveAll();
}

PLXPlayerApp* PLXPlayerApp::GetCurrentApp()
{
    return dynamic_cast<PLXPlayerApp*>(RKApp::GetCurrent());
}

void PLXPlayerApp::ShowWarning(const char* text, const char* caption)
{
    RKSysMessageBox(text, caption, RK_MB_OK | RK_MB_ICONWARNING);
}

void PLXPlayerApp::Run(const std::vector<std::string>* arguments, RKSysHWND parent)
{
    m_parent = parent;
    RegisterThread();
    RKInstallNewHandler();
    RKSysInstallFaultHandler("PLX");
    bool startedUp = false;
    try {
        RKSysSetCursor(RKSysLoadCursor(RK_IDC_WAIT));
        StartUp(arguments);
        startedUp = true;
    } catch (RKNewFailException& e) {
        e.Report();
        m_exitStatus = 1;
    } catch (RKUserExitException&) {
    } catch (RKUserExitException* e) {
        delete e;
    } catch (RKException* e) {
        e->Report();
        delete e;
        m_exitStatus = 1;
    } catch (RKException& e) {
        e.Report();
        m_exitStatus = 1;
    } catch (...) {
        m_exitStatus = 1;
    }
    (void)startedUp;
    if (m_pool)
        ShutDown();
    UnregisterThread();
}

void PLXPlayerApp::StartUp(const std::vector<std::string>* arguments)
{
    DetectDisplay();
    RKString location;
    TakeCommandLine(arguments, location);
    int32_t loaded = LoadPublication(location);
    if (loaded == kCannotFind) {
        ShowWarning("Cannot find publication file!!", "PLX");
        m_pool.reset();
        m_exitStatus = 1;
        return;
    }
    if (loaded == kCannotLoad) {
        // The location is shown as text, never used as a format.
        std::string message = std::string("Cannot load: ") + location.GetText();
        ShowWarning(message.c_str(), "PLX");
        m_exitStatus = 1;
        return;
    }
    ApplyKioskOptions();
    ApplyCommandLine();
    if (!AskStartPassword())
        return;
    StartInactivityTimer();

    RKSysSetCursor(RKSysLoadCursor(RK_IDC_ARROW));
    RunMessageLoop();
}

void PLXPlayerApp::TakeCommandLine(const std::vector<std::string>* arguments, RKString& location)
{
    std::string path;
    if (arguments) {
        std::vector<std::string> options;
        PLXPlayerCommandLine::Split(*arguments, path, options);
        for (const std::string& o : options)
            m_options.AddTail(RKString(o.c_str(), int32_t(o.size())));
    }
    if (path.empty()) {
        FindDefaultPublication(location);
        return;
    }
    location = RKString(path.c_str(), int32_t(path.size()));
    RKSplitPath split;
    if (split.Split(location))
        m_fileManager->SetPublicationFolder(split.GetFolder());
}

int32_t PLXPlayerApp::LoadPublication(const RKString& location)
{
    m_location = location;
    PLXResourceIdentifier identifier;
    identifier.SetFileName(location, -1);
    m_pool = std::make_unique<PLXCompiledFilePool>(identifier, m_fileManager.get());
    PLXCompiledFile* first = m_pool->Open(0, true);
    if (!first)
        return kCannotFind;
    m_pool->Release(first, 0);
    first->Release();

    RKUrlParts url;
    url.Split(location);
    if (strcasecmp(url.scheme, "file://") == 0 || url.scheme[0] == 0) {
        ShowCover(0);
    } else {
        m_loadStart = RKSysTimeGetTime();
        m_closeCoverPending = 1;
    }
    SetCurrentTime(RKSysTimeGetTime());
    if (!OpenPublication())
        return kCannotLoad;
    m_publication->SetPath(location);
    SetPublicationObject(m_publication.get());
    return kLoaded;
}

void PLXPlayerApp::SetPublicationVariable(const char* name, const RKScriptValue& value)
{
    RKString key(name);
    if (m_publication->HasVariable(key))
        m_publication->SetVariable(key, value);
    else
        m_publication->DefineVariable(key, value);
}

void PLXPlayerApp::ApplyKioskOptions()
{
    PLXPublicationProperties* props = m_publication->GetPublicationProperties();
    if (!props)
        return;
    if (props->behaviourFlags & kScreenSaverOff) {
        // Process-local: the layer keeps the screen saver off while we run.
        RKSysAllowScreenSaver(false);
        m_screenSaverOff = true;
    }
    if (props->behaviourFlags & kBlockTaskSwitch) {
        // No system of the 95 family here; the hook needs NT 4 build 1381.
        RKSysOSVersionInfo version{};
        version.dwOSVersionInfoSize = sizeof version;
        bool hookAllowed = RKSysGetVersionEx(version) && version.dwPlatformId == 2 && version.dwMajorVersion >= 4 &&
                           version.dwBuildNumber >= 1381;
        if (hookAllowed)
            m_keyboardHook = RKSysSetKeyboardHook(true);
    }
}

bool PLXPlayerApp::AskStartPassword()
{
    PLXPublicationProperties* props = m_publication->GetPublicationProperties();
    if (!props || !props->chapterPasswords || props->passwordPrompting != 0)
        return true;
    CloseCover(true);
    for (;;) {
        RKString answer = AskPassword();
        if (answer.GetLength() == 0)
            return false; // cancelled: the run ends quietly
        if (props->passwords.PasswordGrantsAccess(answer, m_publication->GetObjectCode())) {
            SetPublicationVariable("CHAPTER_PASSWORD", RKScriptValue(answer.GetText(), answer.GetLength()));
            return true;
        }
        RKSysMessageBox(m_translations->GetText(555).GetText(), "", RK_MB_OK | RK_MB_ICONWARNING);
    }
}

void PLXPlayerApp::StartInactivityTimer()
{
    PLXPublicationProperties* props = m_publication ? m_publication->GetPublicationProperties() : nullptr;
    if (props && (props->behaviourFlags & kInactivityTimeout))
        m_idleTimer.Start(props->recordingLimit);
}

void PLXPlayerApp::ApplyCommandLine()
{
    int32_t count = 0;
    while (!m_options.IsEmpty()) {
        RKString option = m_options.RemoveHead();
        char name[32];
        std::snprintf(name, sizeof name, "COMMAND_PARAM_%d", ++count);
        SetPublicationVariable(name, RKScriptValue(option.GetText(), option.GetLength()));
    }
    SetPublicationVariable("COMMAND_PARAM_COUNT", RKScriptValue(count));
}

void PLXPlayerApp::ShutDown()
{
    if (m_screenSaverOff)
        RKSysAllowScreenSaver(true);
    m_screenSaverOff = false;
    if (m_keyboardHook)
        RKSysSetKeyboardHook(false);
    m_keyboardHook = false;
    // What still waits to run is released unrun.
    GetDelayedActions().ReleaseAll();
    RKSysSetCursor(RKSysLoadCursor(RK_IDC_WAIT));
    CloseViews();
    SetPublicationObject(nullptr);
    m_publication.reset();
    m_pool.reset();
    DeleteCover();
    RKSysSetCursor(RKSysLoadCursor(RK_IDC_ARROW));
}

void PLXPlayerApp::FindDefaultPublication(RKString& path)
{
    std::string chosen = PLXPlayerCommandLine::DefaultPublication(PLXPlayerCommandLine::GetProgramPath());
    path = RKString(chosen.c_str(), int32_t(chosen.size()));
    RKSplitPath split;
    if (split.Split(path))
        m_fileManager->SetPublicationFolder(split.GetFolder());
}

bool PLXPlayerApp::OpenPublication()
{
    PLXCompiledFile* handle = m_pool->Open(0, true);
    if (!handle)
        return false;
    // The handle goes back to the pool whatever the reading throws.
    struct GiveBack {
        PLXCompiledFilePool& pool;
        PLXCompiledFile* handle;
        ~GiveBack()
        {
            pool.Release(handle, 0);
            handle->Release();
        }
    } giveBack{*m_pool, handle};
    PLXFile& file = handle->GetFile();
    std::unique_ptr<PLXCodedObject> object;
    bool ok = false;
    try {
        try {
            m_translations->Fill(file);
        } catch (const RKFileNonFatalException&) {
            m_translations->Clear();
        }
        PLXFolderScope scope(file);
        uint8_t key[4] = {0, 0, 0, 0};
        scope.Open(key, 4);
        PLXObjectCode code;
        if (PLXObjectCodeWalk::FindFirstObjectCode(file, code) && !code.IsNull()) {
            object.reset(PLXClassRegistry::Instance().Create(code));
            auto* fileObject = dynamic_cast<PLXFileObject*>(object.get());
            if (fileObject) {
                fileObject->Read(file);
                ok = fileObject->IsValid() && dynamic_cast<PLXPublication*>(object.get()) != nullptr;
            }
        }
    } catch (const RKFileException&) {
        ok = false;
    }
    if (!ok)
        return false;
    m_publication.reset(dynamic_cast<PLXPublication*>(object.release()));
    return true;
}

void PLXPlayerApp::ShowCover(int32_t)
{
    // The cover window itself belongs to the dialogs; the timing rule holds.
    m_loadStart = RKSysTimeGetTime();
}

void PLXPlayerApp::DetectDisplay()
{
    // The layer's screens are true colour; no palette device exists.
    m_trueColour = true;
}

void PLXPlayerApp::DeleteCover()
{
    m_coverShown = false;
    m_closeCoverPending = 0;
}

void PLXPlayerApp::CloseCover(bool now)
{
    if (!m_coverShown)
        return;
    if (!now && int32_t(RKSysTimeGetTime() - m_loadStart) <= int32_t(kCoverMinimumMs)) {
        m_closeCoverPending = 1;
        return;
    }
    DeleteCover();
}

void PLXPlayerApp::RunMessageLoop()
{
    PLXPlayerMessageLoop loop(*m_loopHost);
    loop.Run();
}

bool PLXPlayerApp::HandleEscapeKey()
{
    PLXPublicationProperties* props = m_publication ? m_publication->GetPublicationProperties() : nullptr;
    if (!props || !(props->behaviourFlags & PLXPublicationProperties::kEscapeEnds))
        return false;
    auto* action = new PLXPlayerGotoPageAction(PLXObjectCode(3, 3, 0));
    action->SetTarget(PLXPlayer::kPlayerCode);
    action->SetActionCode(PLXPlayer::kExit);
    action->SetViewCode(PLXObjectCode::Zero());
    action->SetPageCode(PLXObjectCode::Zero());
    action->SetDestination(PLXObjectCode::Zero());
    action->SetSecondCode(PLXObjectCode(0, 0, 5));
    PostRequest(action);
    action->Release();
    return true;
}

bool PLXPlayerApp::ConfirmOnce()
{
    if (m_questionAsked)
        return true;
    m_questionAsked = true;
    PLXString text = m_translations->GetText(3293);
    return RKSysMessageBox(text.GetText(), "", RK_MB_YESNO | RK_MB_ICONQUESTION) == RK_IDYES;
}

int32_t PLXPlayerApp::QuitPublication(int32_t)
{
    if (m_exitPasswordAsked)
        return 0;
    SetClosing(true);
    if (!GetCursorFlag()) {
        SetCursorFlag(true);
        RKSysShowCursor(true);
    }
    PLXPublicationProperties* props = m_publication ? m_publication->GetPublicationProperties() : nullptr;
    if (props && (props->behaviourFlags & PLXPublicationProperties::kAskPassword)) {
        m_exitPasswordAsked = true;
        RKString answer = AskPassword();
        const PLXString& expected = props->publicationPassword;
        bool same = answer.GetLength() == int32_t(expected.GetLength()) &&
                    std::memcmp(answer.GetText(), expected.GetText(), size_t(answer.GetLength())) == 0;
        if (!same) {
            if (answer.GetLength() > 0)
                RKSysMessageBox(m_translations->GetText(555).GetText(), "", RK_MB_OK | RK_MB_ICONWARNING);
            m_exitPasswordAsked = false;
            SetClosing(false);
            return 0;
        }
    }
    // No download thread may outlive the application it registered with.
    RKInternetFile::CancelAll();
    RKSysPostQuitMessage(0);
    return 1;
}

void PLXPlayerApp::RegisterThread()
{
    RKApp::RegisterThread();
    AddRef();
}

void PLXPlayerApp::UnregisterThread()
{
    RKApp::UnregisterThread();
    Release();
}

IRKStreamingFile* PLXPlayerApp::OpenHostStream(const char* url)
{
    if (!m_host)
        return nullptr;
    void* stream = nullptr;
    if (RKInternetFile* existing = RKInternetFile::FindByUrl(url)) {
        if (existing->QueryInterface(IID_IRKStreamingFile, &stream) && stream)
            return static_cast<IRKStreamingFile*>(stream);
        return nullptr;
    }
    IRKUnknown* object = m_host->OpenStream(url);
    if (!object)
        return nullptr;
    bool found = object->QueryInterface(IID_IRKStreamingFile, &stream) && stream;
    object->Release();
    return found ? static_cast<IRKStreamingFile*>(stream) : nullptr;
}

RKString PLXPlayerApp::AskPassword()
{
    // No password dialog in this program yet: the reader cannot answer.
    return RKString("");
}

int32_t PLXPlayerApp::GetSettingValue(const char*, int32_t defaultValue)
{
    return defaultValue;
}

uint8_t PLXPlayerApp::GetSettingFlag(const char*, uint8_t defaultValue)
{
    return defaultValue;
}

int32_t PLXPlayerApp::ReportMissingFile(const char*, bool, bool)
{
    return 1;
}

int32_t PLXPlayerApp::ShowCommandFor(uint32_t windowFlags)
{
    if ((windowFlags & 0x200) && !(windowFlags & 0x1))
        return RK_SW_SHOWMINIMIZED;
    if (windowFlags & 0x4000)
        return RK_SW_SHOWMAXIMIZED;
    return RK_SW_SHOW;
}

void PLXPlayerApp::OrderBySize(std::vector<PLXPlayerPage*>& pages)
{
    // Neighbours swap until a pass swaps nothing; an empty entry is never
    // moved and nothing moves across it.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (size_t i = 0; i + 1 < pages.size(); ++i) {
            PLXPlayerPage* a = pages[i];
            PLXPlayerPage* b = pages[i + 1];
            if (a && b && b->GetDownloadTotal() < a->GetDownloadTotal()) {
                std::swap(pages[i], pages[i + 1]);
                swapped = true;
            }
        }
    }
}

void PLXPlayerApp::SeedRandom(uint32_t seed)
{
    std::srand(seed ? seed : RKSysTimeGetTime());
}
