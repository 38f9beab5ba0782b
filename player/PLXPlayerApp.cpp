#include "player/PLXPlayerApp.h"

#include "player/PLXCoverWindow.h"
#include "player/PLXKioskKeyboardHook.h"
#include "player/PLXPasswordDlg.h"
#include "player/PLXPrinterDlg.h"
#include "PLXCommon/Objects/PLXBrowserHost.h"
#include "PLXCommon/Printing/PLXPrinter.h"
#include "PLXCommon/Resources/PLXImageManager.h"
#include "PLXCommon/Resources/PLXEditorResourceImage.h"
#include "PLXCommon/Resources/PLXExternalImage.h"
#include "PLXCommon/Resources/PLXIconImage.h"
#include "PLXCommon/Resources/PLXInternalImage.h"
#include "PLXCommon/Resources/PLXMetaFileImage.h"
#include "PLXCommon/Resources/PLXVectorImage.h"
#include "player/PLXShellImageSource.h"
#include "player/RKDownloadProgressDialog.h"
#include "player/PLXPlayerDialogs.h"
#include "player/PLXPlayerLoadReport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <strings.h>

#include "PLXCommon/Actions/PLXPlayerGotoPageAction.h"
#include "PLXCommon/Files/PLXCompiledFile.h"
#include "PLXCommon/Files/PLXCompiledFilePool.h"
#include "PLXCommon/Files/PLXFileAccess.h"
#include "PLXCommon/Publication/PLXPlayerPage.h"
#include "PLXCommon/Publication/PLXPublication.h"
#include "PLXCommon/Publication/PLXPublicationProperties.h"
#include "PLXCommon/Publication/PLXRootPublication.h"
#include "PLXCommon/Publication/PLXTextExpressionManager.h"
#include "PLXCommon/Resources/PLXResourceIdentifier.h"
#include "PLXCommon/Player/PLXContainerScriptMethods.h"
#include "PLXCommon/Script/PLXScriptSoundObjectWrapper.h"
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
#include "player/PLXPlayerOuterWindow.h"
#include "player/PLXPlayerRunViewManager.h"
#include "player/PLXPlayerView.h"
#include "rklib2/RKText/IRKTextFontMan.h"
#include "rklib2/RKText/RKTextFontMan.h"
#include "PLXCommon/Publication/PLXChapter.h"
#include "PLXCommon/Publication/PLXPage.h"
#include "PLXCommon/Publication/PLXPlayerPublication.h"
#include "PLXCommon/Objects/PLXViewLayout.h"
#include "rklib2/RKUtil2/RKMonitorManager.h"
#include "rklib2/RKUtil2/RKRand.h"
#include "platform/RKSysMonitor.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "draw/RKDrawLibrary.h"
#include "rklib2/RKText/RKTextLibrary.h"
#include "rklib2/RKVector/RKVectorLibrary.h"
#include "transitions/RKTransitionsLibrary.h"
#include "rklib2/RKDSVideo/RKDSVideoLibrary.h"
#include "rklib2/RKQuicktime/RKQuicktimeModule.h"
#include "PLXCommon/Resources/PLXImageManager.h"
#include "PLXCommon/Resources/PLXResourceManager.h"
#include "rklib2/RKUtil2/RKJoystick.h"
#include "PLXCommon/Player/PLXJoystickManager.h"
#include "PLXCommon/Player/PLXPlayerLinks.h"
#include <algorithm>
#include "rklib2/RKFile2/IRKStreamingFile.h"
#include "rklib2/RKFile2/RKFileModule.h"
#include "vanim/RKVALibrary.h"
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
        // A download dialog left standing goes by the same rule.
        if (m_app.m_downloadDialog && int32_t(now - m_app.m_loadStart) > int32_t(kCoverMinimumMs))
            m_app.m_downloadDialog.reset();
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
    bool HasPendingRequests() override { return m_app.HasRequestsToProcess(); }
    void DoIdleWork() override { m_app.DoIdleWork(); }
    void UpdateViews() override { m_app.UpdateViews(); }
    bool HandleEscapeKey() override { return m_app.HandleEscapeKey(); }
    bool HasMessageFilter() override { return m_app.GetSearchFilter() && m_app.m_searcherFilter; }
    bool FilterMessage(const RKSysMSG& msg) override { return m_app.FilterSearcherMessage(&msg); }

private:
    PLXPlayerApp& m_app;
};

PLXPlayerApp::PLXPlayerApp(RKSysInstance instance, PLXPlayerHost* host)
    : m_instance(instance), m_idleTimer(*this), m_host(host)
{
    // The registrations live in this library: make sure they ran.
    PLXPlayerClassRegistrations::RegisterAll();
    // Pictures in the publication's own format; the shell's windows read
    // the publication's pictures 1 and 2 through it.
    PLXImageManager::SetKindConstructor(PLXImageKind::Internal, &PLXInternalImage::Create);
    PLXImageManager::SetKindConstructor(PLXImageKind::External, &PLXExternalImage::Create);
    PLXImageManager::SetKindConstructor(PLXImageKind::EditorResource, &PLXEditorResourceImage::Create);
    PLXImageManager::SetKindConstructor(PLXImageKind::MetaFile, &PLXMetaFileImage::Create);
    PLXImageManager::SetKindConstructor(PLXImageKind::Icon, &PLXIconImage::Create);
    PLXImageManager::SetKindConstructor(PLXImageKind::Vector, &PLXVectorImage::Create);
    // The sounds scripts open by name.
    PLXContainerScriptMethods::SetSoundFactory(&PLXScriptSoundObjectWrapper::Create);
    if (!PLXShellPictures::GetSource()) {
        m_shellPictures = std::make_unique<PLXShellImageSource>();
        PLXShellPictures::SetSource(m_shellPictures.get());
    }
    m_fileManager = std::make_unique<PLXPlayerFileManager>(host);
    CreateServiceManagers();
    m_translations = std::make_unique<PLXTranslationManager>();
    m_loopHost = std::make_unique<LoopHost>(*this);
    // The views draw through the graphics and drawables libraries, the
    // first two of the start-up's modules; the rest come with the start-up.
    for (IRKLibraryEntryPoint* e : {RKGetGfxLibraryEntryPoint(), RKGetGfxObjectLibraryEntryPoint()}) {
        RegisterLibrary(e);
        e->Release();
    }
    m_runViewManager = std::make_unique<PLXPlayerRunViewManager>();
    m_runViewManager->SetViewFactory([this](PLXPage* page) { return CreateChapterView(page); });
    SetRunViewManager(m_runViewManager.get());
    // The views tell the inactivity timer whether the reader did anything.
    m_idleTimer.SetRunViewManager(m_runViewManager.get());
    m_pageManager.SetFailureReporter([this](PLXPage& page, const char* what) { ReportUnreadPage(page, what); });
}

PLXPlayerApp::~PLXPlayerApp()
{
    m_runViewManager->CloseViews();
    SetRunViewManager(nullptr);
    DeleteCover();
    m_printDialog.reset();
    m_printer.reset();
    if (m_shellPictures && PLXShellPictures::GetSource() == m_shellPictures.get())
        PLXShellPictures::SetSource(nullptr);
    m_shellPictures.reset();
    m_downloadDialog.reset();
    RemoveFonts();
    UnloadPlugins();
    if (m_keyboardHook) {
        PLXRemoveKioskKeyboardHook();
        RKSysGrabKeyboard(0, false);
    }
    // The scripts' sounds go while the sound manager is there to stop them.
    PLXContainerScriptMethods::SetSoundFactory(nullptr);
    PLXScriptSoundObjectWrapper::ReleaseAll();
    DeleteSoundManager();
    DeleteServiceManagers();
    m_publication.reset();
    // After the publication: its script objects keep the shared parsers.
    m_scriptFiles.reset();
    SetResourceManager(nullptr);
    m_resourceManager.reset();
    m_pool.reset();
    m_fileManager.reset();
    m_options.RemoveAll();
}

void PLXPlayerApp::CreateServiceManagers()
{
    m_textFiles = std::make_unique<PLXTextFileManager>(m_fileManager.get());
    m_scriptFiles = std::make_unique<PLXScriptFileManager>();
    m_clocks = std::make_unique<PLXClockManager>();
    m_scorm = std::make_unique<PLXSCORMManager>(*this);
    m_embeddedFonts = std::make_unique<PLXEmbeddedFontManager>();
    m_imageManager = new PLXImageManager();
}

void PLXPlayerApp::DeleteSoundManager()
{
    if (!m_playerSound)
        return;
    m_playerSound->StopAll();
    m_playerSound->UseWavePlayer();
    SetSoundManager(nullptr);
    m_playerSound.reset();
}

void PLXPlayerApp::DeleteServiceManagers()
{
    // Open text files are closed and installed fonts removed here.
    m_textFiles.reset();
    m_clocks.reset();
    m_scorm.reset();
    m_embeddedFonts.reset();
    ReleaseImageManager();
}

void PLXPlayerApp::ReleaseImageManager()
{
    if (m_imageManager)
        m_imageManager->Release();
    m_imageManager = nullptr;
}

PLXJoystickManager* PLXPlayerApp::GetJoystickManager()
{
    // Made once the player is the thread's application, so that its updates
    // go to this player's registry.
    if (!m_joystickManager && RKApp::GetCurrent() == this)
        m_joystickManager = std::make_unique<PLXJoystickManager>();
    return m_joystickManager.get();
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
        PLXPlayerLoadReport::Write(m_location.GetText(), "the run ended: an allocation of " +
                                                             std::to_string(e.GetSize()) + " bytes failed");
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
    } catch (const RKFileException& e) {
        // The file layer's failures have no box of their own: the line says
        // what was being read.
        PLXPlayerLoadReport::Write(m_location.GetText(), std::string("the run ended: the publication cannot be read (") +
                                                             (*e.GetDetail() ? e.GetDetail() : e.GetName()) + ")");
        m_exitStatus = 1;
    } catch (const std::exception& e) {
        PLXPlayerLoadReport::Write(m_location.GetText(), std::string("the run ended: ") + e.what());
        m_exitStatus = 1;
    } catch (...) {
        PLXPlayerLoadReport::Write(m_location.GetText(), "the run ended on an unexpected failure");
        m_exitStatus = 1;
    }
    (void)startedUp;
    if (m_pool)
        ShutDown();
    UnregisterThread();
}

void PLXPlayerApp::RegisterModules()
{
    if (m_modulesRegistered)
        return;
    m_modulesRegistered = true;
    // In the start-up's order, after the graphics and drawables libraries
    // that came with the application. QuickTime comes eighth, before the
    // joystick; the vector-animation movies come tenth. The FLC animation stream, a
    // library module loaded by name elsewhere, and the browser host come
    // before the files.
    for (IRKLibraryEntryPoint* e : {RKGetDrawLibraryEntryPoint(), RKGetVectorLibraryEntryPoint(),
                                    RKGetTextLibraryEntryPoint(), RKGetDSVideoLibraryEntryPoint(),
                                    RKGetTransitionsLibraryEntryPoint(), RKQuicktimeModule::GetEntryPoint(),
                                    RKGetJoystickLibraryEntryPoint(), RKGetVALibraryEntryPoint(),
                                    RKGetFlcVideoLibraryEntryPoint(), PLXGetBrowserLibraryEntryPoint(),
                                    RKFileModuleGetter()}) {
        RegisterLibrary(e);
        e->Release();
    }
}

void PLXPlayerApp::CreateResourceManager()
{
    if (m_resourceManager)
        return;
    m_resourceManager = std::make_unique<PLXResourceManager>(this);
    SetResourceManager(m_resourceManager.get());
}

void PLXPlayerApp::SetUpRenderingServices()
{
    // Each answers false while no library registers its class; the run goes
    // on without it.
    CreateDrawingObject(650000);
    RKInterfacePtr<IRKUnknown> drawing = GetDrawingObject();
    CreateFontManager(drawing.Get(), 1.0, 1.0);
    // The fonts the layer's configuration holds (the stand-ins of the
    // Windows faces among them) are registered; each loads on first use.
    // Their names are read when text first asks for a family, so a start
    // whose pages show no text reads no font file.
    RKInterfacePtr<IRKUnknown> manager = GetFontManager();
    RKInterfacePtr<IRKTextFontMan> fonts;
    if (manager && manager.QueryInto(IID_IRKTextFontMan, fonts) && fonts) {
        if (auto* own = dynamic_cast<RKTextFontMan*>(fonts.Get()))
            own->AddSystemFontsLater();
        else
            fonts->AddSystemFonts();
    }
    CreateThemeManager();
}

void PLXPlayerApp::StartUp(const std::vector<std::string>* arguments)
{
    RegisterModules();
    DetectDisplay();
    CreateResourceManager();
    RKString location;
    TakeCommandLine(arguments, location);
    int32_t loaded = LoadPublication(location);
    const std::string asOption = m_firstArgumentAsOption.empty()
                                     ? std::string()
                                     : "; the first argument, " + m_firstArgumentAsOption +
                                           ", names no publication file and was read as an option";
    if (loaded == kCannotFind) {
        PLXPlayerLoadReport::Write(location.GetText(),
                                   PLXPlayerLoadReport::DescribeUnopened(location.GetText()) + asOption);
        ShowWarning("Cannot find publication file!!", "PLX");
        m_pool.reset();
        m_exitStatus = 1;
        return;
    }
    if (loaded == kCannotLoad) {
        // A cut file says where it ends; else what the reading met.
        std::string cause = PLXPlayerLoadReport::DescribeCut(location.GetText());
        PLXPlayerLoadReport::Write(location.GetText(), (cause.empty() ? m_loadFailure : cause) + asOption);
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
    PLXPublicationProperties* soundProps = m_publication->GetPublicationProperties();
    if (m_playerSound && !(soundProps && (soundProps->behaviourFlags & kNoDirectSound)))
        m_playerSound->UseDirectSoundOnFirstPlay();
    StartInactivityTimer();
    // Recorded input of the pages is replayed from their start.
    m_recorder = std::make_unique<PLXRecorderManager>(m_runViewManager.get());
    m_recorder->SetActive(true);

    RKSysSetCursor(RKSysLoadCursor(RK_IDC_ARROW));
    CreateWindowsAndShowFirstPage(m_parent, PLXObjectCode::Zero());
    if (!IsAnyPageShown()) {
        // Refused by its chapter's password, or no page at all: no window
        // would ever show, and nothing could end the run.
        PLXPublicationProperties* props = m_publication->GetPublicationProperties();
        ShowWarning(!m_publication->GetStartPageForView(0)
                        ? "The publication's first page cannot be shown: the publication has no page to start with."
                    : props && props->chapterPasswords
                        ? "The publication's first page cannot be shown: its chapter needs a password that was not given."
                        : "The publication's first page cannot be shown: it could not be opened.",
                    "PLX");
        m_exitStatus = 1;
        return;
    }
    if (PLXRunView* main = m_runViewManager->GetMainView()) {
        // The publication's window, not the cover, is the run's main window;
        // the cover goes by the 2000 ms rule once the page shows.
        if (m_cover)
            RKSysSetMainWindow(RKSysGetTopLevel(main->GetWindow()));
        CloseCover(false);
    }
    // A display mode here is a full-screen mode of the main window: it waits
    // for the publication's window, lest the cover take it.
    ApplyDisplayMode();
    // The kiosk filter sees our keys; the grab asks the window system for the rest.
    if (m_keyboardHook)
        if (PLXRunView* main = m_runViewManager->GetMainView())
            RKSysGrabKeyboard(RKSysGetTopLevel(main->GetWindow()), true);
    RunUntilQuit();
}

void PLXPlayerApp::ReportUnreadPage(PLXPage& page, const char* what)
{
    // Once a page: a reader may turn to it again and again.
    const PLXObjectCode code = page.GetObjectCode();
    if (std::find(m_unreadPages.begin(), m_unreadPages.end(), code.uniqueNumber) != m_unreadPages.end())
        return;
    m_unreadPages.push_back(code.uniqueNumber);
    char where[64];
    std::snprintf(where, sizeof where, " (%d/%d/%u)", int(code.kind), int(code.classId), unsigned(code.uniqueNumber));
    PLXPlayerLoadReport::Write(m_location.GetText(), std::string("page \"") + page.GetName().GetText() + "\"" + where +
                                                         " cannot be read and is not shown: " + what);
    // The publication did not play as made.
    m_exitStatus = 1;
}

bool PLXPlayerApp::IsAnyPageShown()
{
    for (int32_t i = 0; i < m_runViewManager->GetViewCount(); ++i)
        if (PLXView* view = m_runViewManager->GetViewAt(i); view && view->GetPageInstance())
            return true;
    return false;
}

void PLXPlayerApp::RunUntilQuit()
{
    RunMessageLoop();
    if (m_publication)
        m_publication->Close();
}

void PLXPlayerApp::ApplyDisplayMode()
{
    SetDisplayChanged(false);
    PLXPublicationProperties* props = m_publication ? m_publication->GetPublicationProperties() : nullptr;
    if (!props || !m_publication->IsFullScreen())
        return;
    const int32_t depth = props->GetColourDepthChoice();
    const int32_t resolution = props->GetResolutionChoice();
    if (depth == -1 && resolution == -1)
        return;
    m_displayDevice = RKString();
    m_hasDisplayDevice = false;
    if (props->monitor != -1)
        if (RKMonitorManager* monitors = GetMonitorManager()) {
            // Kept for the restore at shutdown.
            m_displayDevice = monitors->GetDeviceName(props->monitor);
            m_hasDisplayDevice = true;
        }
    const bool changed = PLXPlayerLinks::ChangeDisplayMode(*this, resolution, depth, nullptr,
                                                           m_hasDisplayDevice ? m_displayDevice.GetText() : nullptr);
    SetDisplayChanged(changed);
}

void PLXPlayerApp::RestoreDisplayMode()
{
    PLXPublicationProperties* props = m_publication ? m_publication->GetPublicationProperties() : nullptr;
    // Also after a change that failed: the stored choice asked for one.
    if (props && (props->SwitchesResolution() || props->StoresColourDepth() || GetDisplayChanged()))
        PLXPlayerLinks::ChangeDisplayMode(*this, -1, -1, nullptr, m_hasDisplayDevice ? m_displayDevice.GetText() : nullptr);
    SetDisplayChanged(false);
    m_displayDevice = RKString();
    m_hasDisplayDevice = false;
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
        // A first argument that names no file was read as an option: said
        // beside a failure to load the program's own file instead.
        if (arguments && !arguments->empty() && (*arguments)[0].starts_with('/'))
            m_firstArgumentAsOption = (*arguments)[0];
        FindDefaultPublication(location);
        return;
    }
    location = RKString(path.c_str(), int32_t(path.size()));
    RKSplitPath split;
    if (split.Split(location)) {
        m_fileManager->SetPublicationFolder(split.GetFolder());
        PLXFileAccess::SetPublicationFolder(split.GetFolder());
    }
}

int32_t PLXPlayerApp::LoadPublication(const RKString& location)
{
    // Start-up made both before it looked for the publication.
    RegisterModules();
    CreateResourceManager();
    m_location = location;
    PLXResourceIdentifier identifier;
    identifier.SetFileName(location, -1);
    m_pool = std::make_unique<PLXCompiledFilePool>(identifier, m_fileManager.get());
    PLXCompiledFile* first = m_pool->Open(0, true);
    if (!first)
        return kCannotFind;
    m_pool->Release(first, 0);
    first->Release();
    if (!m_playerSound) {
        m_playerSound = std::make_unique<PLXSoundManager>();
        SetSoundManager(m_playerSound.get());
    }

    RKUrlParts url;
    url.Split(location);
    if (strcasecmp(url.scheme, "file://") == 0 || url.scheme[0] == 0) {
        ShowCover(0);
    } else {
        m_remotePublication = true;
        m_loadStart = RKSysTimeGetTime();
        m_closeCoverPending = 1;
    }
    SetCurrentTime(RKSysTimeGetTime());
    if (!OpenPublication())
        return kCannotLoad;
    m_publication->SetPath(location);
    // The run's start: script scopes, system variables, the clock.
    m_publication->Start();
    SetPublicationObject(m_publication.get());
    RegisterControls();
    LoadSearchPlugin();
    SetUpRenderingServices();
    InstallFonts();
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
            m_keyboardHook = PLXInstallKioskKeyboardHook();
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
        // The answer must open the first chapter: the first page's chapter
        // check takes it from the variable, and a password that opened only
        // the publication would leave the run without a page or a window.
        bool granted = props->passwords.PasswordGrantsAccess(answer, m_publication->GetFirstChapterCode());
        if (granted)
            SetPublicationVariable("CHAPTER_PASSWORD", RKScriptValue(answer.GetText(), answer.GetLength()));
        for (int32_t i = 0; i < answer.GetLength(); ++i)
            answer.SetAt(i, '\0'); // the typed text does not outlive the comparison
        if (granted)
            return true;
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
    if (m_keyboardHook) {
        PLXRemoveKioskKeyboardHook();
        RKSysGrabKeyboard(0, false);
    }
    m_keyboardHook = false;
    // What still waits to run is released unrun: the requests other threads
    // posted, then the timed actions.
    ReleasePostedRequests();
    GetDelayedActions().ReleaseAll();
    RKSysSetCursor(RKSysLoadCursor(RK_IDC_WAIT));
    if (m_playerSound)
        m_playerSound->StopAll();
    CloseViews();
    RestoreDisplayMode();
    m_recorder.reset();
    DeleteSoundManager();
    DeleteServiceManagers();
    RemoveFonts();
    SetPublicationObject(nullptr);
    m_publication.reset();
    m_scriptFiles.reset();
    m_pool.reset();
    DeleteCover();
    m_downloadDialog.reset();
    SetResourceManager(nullptr);
    m_resourceManager.reset();
    RKSysSetCursor(RKSysLoadCursor(RK_IDC_ARROW));
}

void PLXPlayerApp::FindDefaultPublication(RKString& path)
{
    std::string chosen = PLXPlayerCommandLine::DefaultPublication(PLXPlayerCommandLine::GetProgramPath());
    path = RKString(chosen.c_str(), int32_t(chosen.size()));
    RKSplitPath split;
    if (split.Split(path)) {
        m_fileManager->SetPublicationFolder(split.GetFolder());
        PLXFileAccess::SetPublicationFolder(split.GetFolder());
    }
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
    std::unique_ptr<PLXPublication> publication;
    m_loadFailure = "its first folder holds no publication";
    try {
        try {
            m_translations->Fill(file);
        } catch (const RKFileNonFatalException&) {
            m_translations->Clear();
        }
        publication = PLXReadRootPublication(file);
    } catch (const RKFileException& e) {
        m_loadFailure = std::string("the publication's record cannot be read (") +
                        (*e.GetDetail() ? e.GetDetail() : e.GetName()) + ")";
        publication.reset();
    }
    if (!publication)
        return false;
    m_publication = std::move(publication);
    return true;
}

void PLXPlayerApp::ShowCover(int32_t)
{
    m_loadStart = RKSysTimeGetTime();
    m_cover = std::make_unique<PLXCoverWindow>(0);
    m_coverShown = true;
}

void PLXPlayerApp::DetectDisplay()
{
    // The layer's screens are true colour; no palette device exists.
    m_trueColour = true;
}

void PLXPlayerApp::DeleteCover()
{
    m_cover.reset();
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

void PLXPlayerApp::DoIdleWork()
{
    // The oldest loaded page not in use goes, the views hear that the player
    // is idle, the resources are held to the memory there is now, and the
    // image cache takes one step of its sweep.
    m_pageManager.EvictIdlePage();
    m_runViewManager->NotifyViewsIdle();
    if (m_resourceManager)
        m_resourceManager->UpdateBudget();
    if (PLXImageManager* images = GetImageManager())
        images->TrimOne();
}

PLXPlayerLoopHost& PLXPlayerApp::GetLoopHost() { return *m_loopHost; }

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
    // The job holds the pages it prints: the quit follows its end.
    if (m_printer && m_printer->IsBusy()) {
        m_quitAfterPrinting = true;
        return 1;
    }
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
        bool typed = answer.GetLength() > 0;
        for (int32_t i = 0; i < answer.GetLength(); ++i)
            answer.SetAt(i, '\0'); // the typed password does not outlive the comparison
        if (!same) {
            if (typed)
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
    PLXRegisterPlayerDialogs(m_instance);
    PLXPasswordDlg dialog(m_instance, m_parent);
    if (dialog.DoModal() != RK_IDOK)
        return RKString("");
    RKString answer = dialog.GetText();
    dialog.Clear();
    return answer;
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
    // The one generator behind every random number of the run.
    RKSRand(seed ? seed : RKSysTimeGetTime());
}

// ---- windows and the first page ----

PLXPlayerView* PLXPlayerApp::MakeView(const PLXObjectCode& code, RKSysHWND parent, uint32_t style, uint32_t exStyle,
                                      const RKString& title, int32_t number)
{
    auto* view = new PLXPlayerView(code, m_runViewManager.get());
    m_runViewManager->AddView(view, number);
    if (view->Create(m_instance, parent, style, exStyle))
        RKSysSetWindowText(view->GetWindow(), title.GetText());
    return view;
}

void PLXPlayerApp::MarkLayered(PLXRunView& view, uint32_t exStyle)
{
    view.SetLayered(true);
    // A plain layered window cannot show the page's own cursor.
    if ((exStyle & ~uint32_t(RK_WS_EX_LAYERED)) == 0)
        view.SetModalDialogShown(true);
}

void PLXPlayerApp::CreateWindowsAndShowFirstPage(RKSysHWND parent, const PLXObjectCode& start)
{
    PLXPublication* publication = m_publication.get();
    PLXPublicationProperties* props = publication ? publication->GetPublicationProperties() : nullptr;
    if (!props)
        return;
    // One entry per view of the layout and one more, however many views it has.
    PLXViewLayout* layout = props->viewLayout.Get();
    const int32_t count = layout ? std::max(0, layout->CountViews()) : 0;
    std::vector<PLXPlayerPage*> firstPages(size_t(count) + 1, nullptr);
    for (int32_t i = 0; i <= count; ++i)
        firstPages[size_t(i)] = dynamic_cast<PLXPlayerPage*>(publication->GetStartPageForView(i));
    if (count > 1)
        CreatePanesAndShowFirstPages(parent, start, firstPages, count);
    else
        CreateWindowAndShowFirstPage(parent, start, firstPages[0]);
}

void PLXPlayerApp::FitMainWindowToScreen()
{
    PLXPublication* publication = m_publication.get();
    if (!publication || !publication->IsFullScreen() || !m_runViewManager)
        return;
    auto* view = dynamic_cast<PLXRunView*>(m_runViewManager->FindViewByCode(PLXObjectCode(0, 3, 1)));
    if (RKSysHWND window = view ? view->GetWindow() : RKSysHWND())
        RKSysMoveWindow(window, 0, 0, RKSysGetScreenWidth(), RKSysGetScreenHeight(), true);
}

namespace PLXPlayerAppParts {

// A window size stored in the publication is its word: no larger than all
// the screens together, so that the window's pixels stay what a screen can
// show (a damaged size asked for gigabytes).
void BoundByTheScreens(RKRect& rect)
{
    const int32_t most[2] = {std::max(1, RKSysGetSystemMetrics(RK_SM_CXVIRTUALSCREEN)),
                             std::max(1, RKSysGetSystemMetrics(RK_SM_CYVIRTUALSCREEN))};
    rect.right = rect.left + int32_t(std::clamp<int64_t>(int64_t(rect.right) - rect.left, 0, most[0]));
    rect.bottom = rect.top + int32_t(std::clamp<int64_t>(int64_t(rect.bottom) - rect.top, 0, most[1]));
}

} // namespace PLXPlayerAppParts

void PLXPlayerApp::PlaceTopLevelWindow(RKSysHWND window, bool fullScreen)
{
    PLXPublication* publication = m_publication.get();
    PLXPublicationProperties* props = publication->GetPublicationProperties();
    RKRect rect(0, 0, 0, 0);
    publication->GetClientSize(rect);
    if (props->windowFlags & 0x100) {
        int32_t width = 0, height = 0;
        m_runViewManager->GetLayoutSize(width, height);
        rect.right = rect.left + width;
        rect.bottom = rect.top + height;
    }
    PLXPlayerAppParts::BoundByTheScreens(rect);
    publication->PlaceWindow(rect);
    if (!window)
        return;
    if (rect.left == 0 && rect.top == 0)
        RKSysSetWindowPos(window, 0, 1, 2, 0, 0, RK_SWP_NOSIZE | RK_SWP_NOZORDER);
    if (publication->IsAlwaysOnTop() && !fullScreen)
        RKSysSetWindowPos(window, RK_HWND_TOPMOST, 0, 0, 0, 0, RK_SWP_NOMOVE | RK_SWP_NOSIZE);
    RKRect screen = rect;
    if (fullScreen)
        if (RKMonitorManager* monitors = GetMonitorManager())
            screen = monitors->GetMonitorRect(props->monitor);
    RKSysMoveWindow(window, screen.left, screen.top, screen.Width(), screen.Height(), !fullScreen);
}

namespace {

// A first page goes the way any request to change page goes: the player
// resolves the page code and puts the page into its chapter's view. The
// page instance is started later, once the windows are placed.
bool ShowFirstPage(PLXPlayer& player, const PLXObjectCode& view, uint32_t pageNumber)
{
    auto* action = new PLXPlayerGotoPageAction();
    struct Drop {
        PLXPlayerGotoPageAction* action;
        ~Drop() { action->Release(); }
    } drop{action};
    action->SetTarget(PLXPlayer::kPlayerCode);
    action->SetActionCode(PLXPlayer::kNavigate);
    action->SetViewCode(view);
    action->SetDestination(PLXObjectCode(0, 4, int32_t(pageNumber)));
    return player.NavigateToPage(action, false);
}

} // namespace

void PLXPlayerApp::CreateWindowAndShowFirstPage(RKSysHWND parent, const PLXObjectCode& start, PLXPlayerPage* first)
{
    PLXPublication* publication = m_publication.get();
    PLXPublicationProperties* props = publication->GetPublicationProperties();
    uint32_t style = 0, exStyle = 0;
    publication->GetWindowStyle(style, exStyle);
    RKString title;
    bool hasCaption = false;
    publication->GetTitle(title, hasCaption);
    const bool fullScreen = publication->IsFullScreen();
    const uint32_t flags = props->windowFlags;
    PLXPlayerView* view = MakeView(PLXObjectCode(0, 3, 1), parent, style, exStyle, title, 0);
    if (!(flags & 0x1)) {
        view->SetWindowDrag((flags & 0x400) != 0);
        if (flags & 0x800)
            MarkLayered(*view, exStyle);
    }
    m_runViewManager->SetLayout(nullptr, props->viewLayout.Get());

    // A start code that names no page falls back to the first page, so the
    // window still comes up.
    PLXPage* page = nullptr;
    if (start != PLXObjectCode::Zero())
        publication->FindPage(PLXObjectCode(0, 4, int32_t(start.uniqueNumber)), page);
    if (!page)
        page = first;
    const bool shown = page && ShowFirstPage(*this, view->GetObjectCode(), page->GetObjectCode().uniqueNumber);

    RKSysHWND window = view->GetWindow();
    // Set before the window gets its final size, which resizes the view.
    if (publication->GetFullScreenViewFlag())
        view->SetResizeFlag(true);
    PlaceTopLevelWindow(window, fullScreen);
    if (!shown)
        return;
    if (!fullScreen && (flags & PLXPublicationProperties::kShellFlag1000))
        PLXRunView::InstallTrayIcon(window);
    if (window)
        RKSysShowWindow(window, ShowCommandFor(flags));
    const int32_t busy = GetBusy();
    SetBusy(1);
    auto* stored = dynamic_cast<PLXPlayerPublication*>(publication);
    SeedRandom(stored ? stored->GetRandomSeed() : 0);
    view->StartPageInstance();
    SetBusy(busy);
}

void PLXPlayerApp::CreatePanesAndShowFirstPages(RKSysHWND parent, const PLXObjectCode& start,
                                                std::vector<PLXPlayerPage*>& firstPages, int32_t count)
{
    PLXPublication* publication = m_publication.get();
    PLXPublicationProperties* props = publication->GetPublicationProperties();
    auto* outer = new PLXPlayerOuterWindow(props->backgroundColour);
    uint32_t style = 0, exStyle = 0;
    publication->GetWindowStyle(style, exStyle);
    RKString title;
    bool hasCaption = false;
    publication->GetTitle(title, hasCaption);
    const bool fullScreen = publication->IsFullScreen();
    if (outer->Create(m_instance, parent, style))
        RKSysSetWindowText(outer->GetWindow(), title.GetText());
    if (!fullScreen && (props->windowFlags & PLXPublicationProperties::kShellFlag1000))
        PLXRunView::InstallTrayIcon(outer->GetWindow());
    // The manager owns the window from here on and answers its pane questions.
    outer->SetPaneLayout(m_runViewManager.get());
    m_runViewManager->SetLayout(outer, props->viewLayout.Get());

    std::vector<PLXView*> views(size_t(count), nullptr);
    for (int32_t i = 0; i < count; ++i)
        views[size_t(i)] = firstPages[size_t(i)] ? CreateChapterView(firstPages[size_t(i)]) : CreatePaneView(i);

    // Only the order in which the panes get their pages follows the sizes:
    // each page shows in its own chapter's view.
    std::vector<PLXPlayerPage*> ordered(firstPages.begin(), firstPages.begin() + count);
    OrderBySize(ordered);
    PLXPage* startPage = nullptr;
    if (start != PLXObjectCode::Zero())
        publication->FindPage(PLXObjectCode(0, 4, int32_t(start.uniqueNumber)), startPage);
    RKUrlParts url;
    url.Split(m_location);
    const bool local = url.scheme[0] == 0 || strcasecmp(url.scheme, "file://") == 0;
    for (int32_t n = 0; n < count; ++n) {
        const int32_t position = local ? n : count - 1 - n;
        PLXPlayerPage* page = ordered[size_t(position)];
        PLXView* view = views[size_t(position)];
        if (page)
            ShowFirstPage(*this, view ? view->GetObjectCode() : PLXObjectCode::Zero(),
                          (startPage ? startPage : page)->GetObjectCode().uniqueNumber);
    }

    RKSysHWND window = outer->GetWindow();
    PlaceTopLevelWindow(window, fullScreen);
    if (fullScreen && window) {
        // The outer window covers the monitor from its corner.
        RKRect screen(0, 0, 0, 0);
        if (RKMonitorManager* monitors = GetMonitorManager())
            screen = monitors->GetMonitorRect(props->monitor);
        RKSysMoveWindow(window, 0, 0, screen.Width(), screen.Height(), false);
    }
    m_runViewManager->LayoutPanes();
    if (window)
        RKSysShowWindow(window, ShowCommandFor(props->windowFlags));
    auto* stored = dynamic_cast<PLXPlayerPublication*>(publication);
    SeedRandom(stored ? stored->GetRandomSeed() : 0);
    for (PLXView* view : views)
        if (auto* run = dynamic_cast<PLXRunView*>(view))
            run->StartPageInstance();
}

PLXView* PLXPlayerApp::CreateChapterView(PLXPage* page)
{
    if (!page)
        return nullptr;
    auto* chapter = dynamic_cast<PLXChapter*>(page->GetParent());
    PLXPublication* publication = m_publication.get();
    PLXPublicationProperties* props = publication ? publication->GetPublicationProperties() : nullptr;
    PLXChapter::PLXChapterProperties* chapterProps = chapter ? chapter->GetChapterProperties() : nullptr;
    if (!chapter || !props || !chapterProps)
        return nullptr;
    int16_t pane = 0;
    const int32_t kind = chapter->GetDisplayTarget(pane);
    const uint32_t flags = props->windowFlags;
    const RKString empty;
    PLXMainPublicationWindow* outer = m_runViewManager->GetOuterWindow();
    const RKSysHWND under = outer ? outer->GetWindow() : 0;
    switch (kind) {
    case PLXChapter::kMainView: {
        const uint32_t exStyle = ((flags & 0x800) && (flags & 0x2000) && !(flags & 0x1)) ? uint32_t(RK_WS_EX_LAYERED) : 0u;
        PLXPlayerView* view = MakeView(PLXObjectCode(0, 3, 1), under, RK_WS_CHILD, exStyle, empty, 0);
        if (!(flags & 0x1)) {
            view->SetWindowDrag((flags & 0x400) != 0);
            if (flags & 0x800)
                MarkLayered(*view, exStyle);
        }
        return view;
    }
    case PLXChapter::kPane:
        return MakeView(PLXObjectCode(0, 3, int32_t(chapter->GetUniqueNumber())), under, RK_WS_CHILD, 0, empty,
                        int32_t(pane) + 1);
    case PLXChapter::kOwnWindow: {
        uint32_t style = 0, exStyle = 0;
        chapter->GetWindowStyle(style, exStyle);
        RKString title = chapterProps->title;
        RKSysHWND parent = under;
        if (!parent)
            if (PLXRunView* main = m_runViewManager->GetMainView())
                parent = main->GetWindow();
        PLXPlayerView* view =
            MakeView(PLXObjectCode(0, 3, int32_t(chapter->GetUniqueNumber())), parent, style, exStyle, title, -1);
        view->SetWindowDrag((chapterProps->flags & PLXChapter::kViewOption) != 0);
        if (chapterProps->flags & PLXChapter::kLayered1)
            MarkLayered(*view, exStyle);
        RKRect placed(0, 0, 0, 0);
        if (view->GetWindow() && chapter->GetWindowRect(placed)) {
            PLXPlayerAppParts::BoundByTheScreens(placed);
            RKSysMoveWindow(view->GetWindow(), placed.left, placed.top, placed.Width(), placed.Height(), true);
        }
        return view;
    }
    default:
        return nullptr;
    }
}

PLXView* PLXPlayerApp::CreatePaneView(int32_t index)
{
    PLXMainPublicationWindow* outer = m_runViewManager->GetOuterWindow();
    if (!outer)
        return nullptr;
    return MakeView(PLXObjectCode::Zero(), outer->GetWindow(), RK_WS_CHILD | RK_WS_VISIBLE, 0, RKString(), index);
}

PLXView* PLXPlayerApp::CreateMainView()
{
    return MakeView(PLXObjectCode(0, 3, 1), 0, RK_WS_CHILD, 0, RKString(), 0);
}
