// The application's shell pieces: waiting for a remote page, the bookmark
// dialog, the controls, the search plug-in and the publication's fonts.
#include "player/PLXPlayerApp.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "PLXCommon/Actions/PLXPlayerGotoPageAction.h"
#include "PLXCommon/Files/PLXFileManager.h"
#include "PLXCommon/Publication/PLXPlayerPage.h"
#include "PLXCommon/View/PLXRunView.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysFileFind.h"
#include "platform/RKSysFontResource.h"
#include "platform/RKSysLibrary.h"
#include "platform/RKSysMessage.h"
#include "player/PLXBookmarkDlg.h"
#include "player/PLXPageDownloadWait.h"
#include "player/PLXPrinterDlg.h"
#include "PLXCommon/Printing/PLXPrinter.h"
#include "player/PLXPlayerCommandLine.h"
#include "player/PLXPlayerDialogs.h"
#include "player/PLXPlayerRunViewManager.h"
#include "player/PLXSearchPlugin.h"
#include "player/RKDownloadProgressDialog.h"

namespace PLXPlayerAppShellImpl {

class PageSource : public PLXPageDownloadSource {
public:
    explicit PageSource(PLXPlayerPage& page) : m_page(page) {}
    uint32_t GetDownloadTotal() override { return m_page.GetDownloadTotal(); }
    int32_t GetDownloadPosition(bool& done) override { return m_page.GetDownloadPosition(done); }
    bool IsDownloaded() override { return m_page.IsDownloaded(); }

private:
    PLXPlayerPage& m_page;
};

class WaitHost : public PLXPageDownloadHost {
public:
    WaitHost(PLXPlayerApp& app, std::unique_ptr<RKDownloadProgressDialog>& dialog) : m_app(app), m_dialog(dialog)
    {
        // The run views of the app: the main view is remembered for the wait.
        m_mainView = app.GetRunViews().GetMainView();
    }
    RKSysHWND GetDownloadOwner() override { return m_mainView ? m_mainView->GetWindow() : 0; }
    uint32_t GetLoadStartTime() override { return m_app.GetLoadStartTime(); }
    std::unique_ptr<RKDownloadProgressDialog>& GetDownloadDialog() override { return m_dialog; }
    void SetModalDialogShown(bool) override
    {
        if (!m_mainView)
            return;
        m_mainView->UpdateCursor();
        m_mainView->ProcessPendingUpdates();
    }
    RKString GetText(int32_t number) override
    {
        PLXTranslationManager* texts = m_app.GetTranslationManager();
        return texts ? RKString(texts->GetText(number).GetText()) : RKString("");
    }

private:
    PLXPlayerApp& m_app;
    std::unique_ptr<RKDownloadProgressDialog>& m_dialog;
    PLXRunView* m_mainView = nullptr;
};

// The player's own folder, with a separator at the end.
std::string ProgramFolder()
{
    std::string program = PLXPlayerCommandLine::GetProgramPath();
    size_t slash = program.find_last_of("/\\");
    return slash == std::string::npos ? std::string("./") : program.substr(0, slash + 1);
}

} // namespace PLXPlayerAppShellImpl

bool PLXPlayerApp::EnsurePageAvailable(PLXRecursiveObjectContainer* object)
{
    auto* page = dynamic_cast<PLXPlayerPage*>(object);
    if (!m_remotePublication || !page)
        return true;
    if (RKSysTimeGetTime() - m_loadStart >= kCoverMinimumMs && page->IsDownloaded())
        return true;
    PLXPlayerAppShellImpl::PageSource source(*page);
    return WaitForPageDownload(source);
}

bool PLXPlayerApp::WaitForPageDownload(PLXPageDownloadSource& page)
{
    PLXRegisterPlayerDialogs(m_instance);
    PLXPlayerAppShellImpl::WaitHost host(*this, m_downloadDialog);
    return PLXPageDownloadWait::Wait(host, page);
}

PLXPrinter* PLXPlayerApp::GetPrinter()
{
    if (!m_printer)
        m_printer = std::make_unique<PLXPrinter>(this);
    return m_printer.get();
}

PLXActionReceiver* PLXPlayerApp::GetPrinterReceiver()
{
    return GetPrinter();
}

uint32_t PLXPlayerApp::ShowPrintingDialog()
{
    ShowPrintDialog();
    return m_printDialog ? m_printDialog->GetWindow() : 0;
}

void PLXPlayerApp::PumpPrintingDialog()
{
    if (m_printDialog)
        m_printDialog->PumpMessages();
}

RKString PLXPlayerApp::GetTranslatedText(int32_t number)
{
    PLXTranslationManager* texts = GetTranslationManager();
    return texts ? RKString(texts->GetText(number).GetText()) : RKString("");
}

void PLXPlayerApp::ShowPrintDialog()
{
    GetPrinter();
    PLXRegisterPlayerDialogs(m_instance);
    m_printDialog.reset();
    PLXRunView* main = m_runViewManager ? m_runViewManager->GetMainView() : nullptr;
    m_printDialog = std::make_unique<PLXPrinterDlg>(m_instance, main ? main->GetWindow() : m_parent,
                                                    [this] { ClearStateFlag(); });
    m_printDialog->Create();
}

void PLXPlayerApp::ClosePrintDialog()
{
    const bool shown = m_printDialog != nullptr;
    m_printDialog.reset();
    // The reader's keys go back to the page the dialog took them from.
    PLXRunView* main = m_runViewManager ? m_runViewManager->GetMainView() : nullptr;
    if (shown && main && !RKSysGetFocus())
        RKSysSetFocus(main->GetWindow());
}

bool PLXPlayerApp::ShowBookmarksDialog(RKList<PLXObjectCode>& bookmarks, const PLXObjectCode& current,
                                       const PLXObjectCode& second)
{
    PLXRegisterPlayerDialogs(m_instance);
    PLXBookmarkRequest request;
    request.bookmarks = &bookmarks;
    request.currentPage = current;
    request.secondCode = second;
    request.publication = m_publication.get();
    PLXRunView* main = m_runViewManager ? m_runViewManager->GetMainView() : nullptr;
    PLXBookmarkDlg dialog(m_instance, main ? main->GetWindow() : m_parent);
    dialog.SetRequest(&request);
    dialog.DoModal();
    return true;
}

void PLXPlayerApp::RegisterControls()
{
    // The browser library and the Rich Textbox control are COM servers;
    // the layer has no COM (no "OleInitialize" in its "Ole32"), so nothing
    // is registered and the run goes on without them. A library cannot
    // appear while the process runs: the system is asked once, since a
    // failed search of the library path costs more than the rest of the
    // start-up together.
    m_oleReady = false;
    using OleInitializeProc = int32_t (*)(void*);
    static const OleInitializeProc initialize = [] {
        void* ole = RKSysLoadLibrary("Ole32");
        auto found = ole ? reinterpret_cast<OleInitializeProc>(RKSysGetProcAddress(ole, "OleInitialize")) : nullptr;
        if (ole && !found)
            RKSysFreeLibrary(ole);
        return found;
    }();
    if (!initialize || initialize(nullptr) < 0)
        return;
    // Registering a server would change the whole system: never done here.
}

void PLXPlayerApp::LoadSearchPlugin()
{
    if (!GetSearchDictionary() || m_searchLibrary)
        return;
    // Only the player's own folder, never the library search path.
    std::string path = PLXPlayerAppShellImpl::ProgramFolder() + PLXSearchPlugin::kFileName;
    m_searchLibrary = RKSysLoadLibrary(path.c_str());
    if (!m_searchLibrary)
        return;
    if (auto load = reinterpret_cast<PLXSearchPlugin::LoadDictionaryProc>(
            RKSysGetProcAddress(m_searchLibrary, PLXSearchPlugin::kLoadDictionary))) {
        int32_t length = GetSearchDictionaryLength();
        uint8_t* buffer = TakeSearchDictionary();
        load(buffer, length);
        delete[] buffer;
        m_dictionaryLoaded = true;
    }
    m_searcherFilter = reinterpret_cast<SearcherFilter>(
        RKSysGetProcAddress(m_searchLibrary, PLXSearchPlugin::kIsSearcherMessage));
}

int32_t PLXPlayerApp::LaunchSearcher(int32_t value, bool skip)
{
    if (skip)
        return 1;
    if (!m_dictionaryLoaded)
        return 0;
    if (GetSearchFilter() || !m_searchLibrary)
        return 0;
    RKSysHWND window = 0;
    if (PLXRunView* main = m_runViewManager ? m_runViewManager->GetMainView() : nullptr)
        window = main->GetWindow();
    auto launch = reinterpret_cast<PLXSearchPlugin::LaunchSearcherProc>(
        RKSysGetProcAddress(m_searchLibrary, PLXSearchPlugin::kLaunchSearcher));
    if (!launch)
        return 0;
    SetSearchFilter(true);
    return launch(window, PLXSearchResultCallback, this, value);
}

bool PLXPlayerApp::FilterSearcherMessage(const void* message)
{
    if (!GetSearchFilter() || !m_searcherFilter)
        return false;
    uint8_t consumed = 0;
    m_searcherFilter(&consumed, message);
    return consumed != 0;
}

int32_t PLXSearchResultCallback(const int32_t* record)
{
    PLXPlayerApp* app = PLXPlayerApp::GetCurrentApp();
    if (!app)
        return 0;
    if (record) {
        auto* action = new PLXPlayerGotoPageAction();
        action->SetTarget(PLXPlayer::kPlayerCode);
        action->SetViewCode(PLXObjectCode::Zero());
        action->SetPageCode(PLXObjectCode::Zero());
        action->SetActionCode(PLXPlayer::kNavigate);
        action->SetDestination(PLXObjectCode(0, 4, record[1]));
        action->SetSecondCode(PLXObjectCode(0, 0, 5));
        app->PostRequest(action);
        action->Release();
    }
    app->SetSearchFilter(false);
    return 0;
}

void PLXPlayerApp::InstallFonts()
{
    if (!m_fileManager)
        return;
    const char* base = m_fileManager->GetPublicationFolder().GetText();
    std::string folder = base ? base : "";
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/')
        folder += '\\';
    // One listing of names covers the four patterns: the names "*.f*" would
    // list, then those only "*.ttf" would ("a.f.ttf" is among the first);
    // the files are then taken in pattern order, bitmap fonts first.
    std::vector<std::string> candidates, onlyTrueType;
    RKSysFileFind find;
    find.SetNamesOnly(true);
    RKSysFindData data;
    for (bool more = find.First((folder + "*").c_str(), data); more; more = find.Next(data)) {
        if (data.attributes & RK_FILE_ATTRIBUTE_DIRECTORY)
            continue;
        if (RKSysMatchFileName("*.f*", data.name))
            candidates.push_back(data.name);
        else if (RKSysMatchFileName("*.ttf", data.name))
            onlyTrueType.push_back(data.name);
    }
    candidates.insert(candidates.end(), onlyTrueType.begin(), onlyTrueType.end());
    for (const char* pattern : {"*.fon", "*.fnt", "*.ttf", "*.fot"}) {
        for (const std::string& name : candidates) {
            if (!RKSysMatchFileName(pattern, name))
                continue;
            std::string path = folder + name;
            // A cut or damaged file gives no face and is not listed.
            if (RKSysAddFontResource(path.c_str()) > 0)
                m_installedFonts.AddTail(RKString(path.c_str(), int32_t(path.size())));
        }
    }
}

void PLXPlayerApp::RemoveFonts()
{
    while (!m_installedFonts.IsEmpty()) {
        RKString path = m_installedFonts.RemoveHead();
        RKSysRemoveFontResource(path.GetText());
    }
}

void PLXPlayerApp::UnloadPlugins()
{
    if (m_browserLibrary)
        RKSysFreeLibrary(m_browserLibrary);
    m_browserLibrary = nullptr;
    if (m_searchLibrary)
        RKSysFreeLibrary(m_searchLibrary);
    m_searchLibrary = nullptr;
    m_searcherFilter = nullptr;
    m_dictionaryLoaded = false;
}

bool PLXPlayerApp::DeferCloseWhilePrinting(uint32_t window)
{
    if (!m_printer || !m_printer->IsBusy() || !window)
        return false;
    if (std::find(m_closesAfterPrinting.begin(), m_closesAfterPrinting.end(), window) == m_closesAfterPrinting.end())
        m_closesAfterPrinting.push_back(window);
    return true;
}

void PLXPlayerApp::OnPrintJobEnded()
{
    std::vector<uint32_t> windows;
    windows.swap(m_closesAfterPrinting);
    for (uint32_t window : windows)
        if (RKSysIsWindow(window))
            RKSysPostMessage(window, RK_WM_CLOSE, 0, 0);
    if (m_quitAfterPrinting) {
        m_quitAfterPrinting = false;
        QuitPublication(0);
    }
}
