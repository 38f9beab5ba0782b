#pragma once
// The player program's one application object: the player of the running
// publication and the application of every layer below it. The program
// entry makes it, runs it once with the command line and releases it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PLXCommon/Player/PLXIdleTimer.h"
#include "PLXCommon/Player/PLXPlayer.h"
#include "PLXCommon/Player/PLXClockManager.h"
#include "PLXCommon/Player/PLXEmbeddedFontManager.h"
#include "PLXCommon/Player/PLXRecorderManager.h"
#include "PLXCommon/Player/PLXSCORMManager.h"
#include "PLXCommon/Player/PLXScriptFileManager.h"
#include "PLXCommon/Player/PLXTextFileManager.h"
#include "PLXCommon/Publication/PLXPlayerPageManager.h"
#include "PLXCommon/Publication/PLXTranslationManager.h"
#include "PLXCommon/Sound/PLXSoundManager.h"
#include "platform/RKSysStringTable.h"
#include "platform/RKSysWindowDefs.h"
#include "player/PLXPlayerLoopHost.h"
#include "rklib2/RKUtil2/RKList.h"
#include "rklib2/RKUtil2/RKReferenceClass.h"
#include "rklib2/RKUtil2/RKString.h"

class PLXCompiledFile;
class PLXPage;
class PLXPlayerRunViewManager;
class PLXPlayerView;
class PLXRunView;
class PLXView;
class PLXCompiledFilePool;
class PLXFileManager;
class PLXPlayerHost;
class PLXPlayerPage;
class IRKStreamingFile;
class PLXResourceIdentifier;
class PLXResourceManager;
class RKScriptValue;
class PLXCoverWindow;
class PLXPageDownloadSource;
class RKDownloadProgressDialog;
class PLXPrinterDlg;
class PLXPrinter;
class PLXShellImageSource;

class PLXPlayerApp : public PLXPlayer, public RKReferenceClass {
public:
    // The time within which a cover stays up after loading began.
    static constexpr uint32_t kCoverMinimumMs = 2000;
    static constexpr uint32_t kFileFormatVersion = 0x50000;
    // Options of the publication's options word that the shell applies.
    static constexpr uint32_t kScreenSaverOff = 0x2000;
    static constexpr uint32_t kInactivityTimeout = 0x1;
    static constexpr uint32_t kBlockTaskSwitch = 0x4000;

    explicit PLXPlayerApp(RKSysInstance instance, PLXPlayerHost* host = nullptr);
    ~PLXPlayerApp() override;

    // The whole run: start-up, the message loop, shutdown. arguments are
    // the program's argv[1..], null for an empty command line.
    void Run(const std::vector<std::string>* arguments, RKSysHWND parent);
    // The program's exit status after Run: 0 when the publication ended
    // normally, 1 when it could not be found, loaded or started.
    int32_t GetExitStatus() const { return m_exitStatus; }

    // Start-up pieces. LoadPublication runs from the handle pool to the
    // opened publication: kCannotFind when part 0 does not open,
    // kCannotLoad when its records do not read.
    enum LoadResult : int32_t { kLoaded = 0, kCannotFind = 1, kCannotLoad = 2 };
    void TakeCommandLine(const std::vector<std::string>* arguments, RKString& location);
    int32_t LoadPublication(const RKString& location);
    // The command line's options become COMMAND_PARAM_1... and
    // COMMAND_PARAM_COUNT of the publication.
    void ApplyCommandLine();
    // Screen saver off (0x2000) and task switching blocked (0x4000) while
    // the publication runs; shutdown undoes both.
    void ApplyKioskOptions();
    bool IsScreenSaverOff() const { return m_screenSaverOff; }
    bool IsKeyboardHooked() const { return m_keyboardHook; }
    // The start-up password of a protected publication; false when the
    // reader gave none (the run ends quietly).
    bool AskStartPassword();
    void ShutDown();
    // The message loop until the reader quits, then the publication's close
    // notification.
    void RunUntilQuit();
    // A full-screen publication's colour depth and resolution, on the
    // monitor it names, once its window is there; shutdown puts the start
    // mode back.
    void ApplyDisplayMode();
    void RestoreDisplayMode();
    // With option 0x1, the inactivity timer runs for the publication's time-out.
    void StartInactivityTimer();
    const PLXIdleTimer& GetInactivityTimer() const { return m_idleTimer; }
    void FindDefaultPublication(RKString& path);
    bool OpenPublication();
    void ShowCover(int32_t ignored);
    void DetectDisplay();
    void RunMessageLoop();
    // What the message loop runs on (benchmarks run its passes one by one).
    PLXPlayerLoopHost& GetLoopHost();
    // What the loop does while no message waits.
    void DoIdleWork();
    bool HandleEscapeKey();

    // The main window (or the outer window of a pane layout) and the first
    // page in each view; start is the page to begin with (zero: the
    // publication's first page).
    void CreateWindowsAndShowFirstPage(RKSysHWND parent, const PLXObjectCode& start);
    // The view a page's chapter plays in, made on demand; null for no page
    // or a chapter of unknown kind.
    PLXView* CreateChapterView(PLXPage* page);
    // A pane's view that no chapter claims; null without an outer window.
    PLXView* CreatePaneView(int32_t index);
    PLXView* CreateMainView();
    PLXPlayerRunViewManager& GetRunViews() { return *m_runViewManager; }

    // Window set-up rules. The show command for the window flags (0x200
    // minimised unless 0x1, 0x4000 maximised); the first pages ordered by
    // the size of their files, smallest first, empty entries staying where
    // they are; the seed of the random generator (the publication's, or the
    // clock when it stores none).
    static int32_t ShowCommandFor(uint32_t windowFlags);
    static void OrderBySize(std::vector<PLXPlayerPage*>& pages);
    static void SeedRandom(uint32_t seed);

    // Application operations.
    void CloseCover(bool now) override;
    void FitMainWindowToScreen() override;
    bool ConfirmOnce() override;
    int32_t QuitPublication(int32_t ignored);
    int32_t Quit() override { return QuitPublication(0); }
    RKString AskPassword() override;
    int32_t GetSettingValue(const char* name, int32_t defaultValue);
    uint8_t GetSettingFlag(const char* name, uint8_t defaultValue);
    uint32_t GetFileFormatVersion() const { return kFileFormatVersion; }
    uint32_t IsTrueColourDisplay() const { return m_trueColour ? 1u : 0u; }
    int32_t ReportMissingFile(const char* file, bool first, bool second);

    // A thread entering the application holds a reference to it.
    void RegisterThread() override;
    void UnregisterThread() override;
    // A stream for the URL from the embedding host (null without one): an
    // internet file already downloading it, else the host's stream.
    IRKStreamingFile* OpenHostStream(const char* url);

    // Accessors.
    RKSysInstance GetResourceInstance() override { return m_instance; }
    RKSysInstance GetInstanceHandle() const { return m_instance; }
    // The player's sound manager, made once the main file's handle was had.
    RKSoundManager* GetSoundManager() override { return m_playerSound.get(); }
    PLXSoundManager* GetPlayerSoundManager() override { return m_playerSound.get(); }
    PLXActionReceiver* GetSoundManagerReceiver() override { return m_playerSound.get(); }
    PLXCompiledFilePool* GetCompiledFile() override { return m_pool.get(); }
    PLXFileManager* GetFileManager() override { return m_fileManager.get(); }
    PLXPublication* GetPublication() override { return m_publication.get(); }
    PLXPageManager* GetPageManager() override { return &m_pageManager; }
    PLXRecorderManager* GetRecorderManager() override { return m_recorder.get(); }
    PLXSCORMManager* GetSCORMManager() override { return m_scorm.get(); }
    PLXTextFileManager* GetTextFileManager() override { return m_textFiles.get(); }
    PLXScriptFileManager* GetScriptFileManager() override { return m_scriptFiles.get(); }
    PLXClockManager* GetClockManager() override { return m_clocks.get(); }
    // The stand-alone player, never a preview inside the authoring tool.
    int32_t GetHostMode() override { return 1; }
    PLXEmbeddedFontManager* GetEmbeddedFontManager() override { return m_embeddedFonts.get(); }
    PLXJoystickManager* GetJoystickManager() override;
    // The picture cache of the whole run, until the shutdown releases it.
    PLXImageManager* GetImageManager() override { return m_imageManager; }
    PLXTranslationManager* GetTranslationManager() { return m_translations.get(); }
    uint32_t GetStateFlag() const { return m_printJob; }
    void SetStateFlag() { m_printJob = 1; }
    void ClearStateFlag() { m_printJob = 0; }
    const RKList<RKString>& GetCommandLineOptions() const { return m_options; }
    const RKString& GetPublicationLocation() const { return m_location; }

    // Cover state, as the loop and tests see it.
    bool HasCover() const { return m_coverShown; }
    bool IsCloseCoverPending() const { return m_closeCoverPending != 0; }
    uint32_t GetLoadStartTime() const { return m_loadStart; }

    // The application of the calling thread when it is the player program's.
    static PLXPlayerApp* GetCurrentApp();

    // Shell windows and plug-ins.
    // A page of a remote publication is shown once its file has arrived:
    // false when the reader cancelled or the transfer failed.
    bool EnsurePageAvailable(PLXRecursiveObjectContainer* page) override;
    bool WaitForPageDownload(PLXPageDownloadSource& page);
    RKDownloadProgressDialog* GetDownloadDialog() const { return m_downloadDialog.get(); }
    bool IsRemotePublication() const { return m_remotePublication; }
    PLXCoverWindow* GetCoverWindow() const { return m_cover.get(); }
    // The modeless "Printing" dialog over the main view while a print job
    // runs (its Cancel clears the print-job flag); a second one replaces the
    // first.
    void ShowPrintDialog();
    void ClosePrintDialog();
    PLXPrinterDlg* GetPrintDialog() const { return m_printDialog.get(); }
    // The printer, made on first use.
    PLXPrinter* GetPrinter();
    PLXActionReceiver* GetPrinterReceiver() override;
    // Publication option 0x1000: sound through the wave player, not DirectSound.
    static constexpr uint32_t kNoDirectSound = 0x1000;
    // The printing layer's hooks: the flag, the dialog and its messages.
    void SetPrinting() override { SetStateFlag(); }
    void ClearPrinting() override { ClearStateFlag(); }
    bool IsPrinting() override { return GetStateFlag() != 0; }
    uint32_t ShowPrintingDialog() override;
    void ClosePrintingDialog() override { ClosePrintDialog(); }
    bool DeferCloseWhilePrinting(uint32_t window) override;
    void OnPrintJobEnded() override;
    void PumpPrintingDialog() override;
    RKString GetTranslatedText(int32_t number) override;
    // The bookmark dialog over the main view; the list is replaced on OK.
    // Answers true whatever the reader chose.
    bool ShowBookmarksDialog(RKList<PLXObjectCode>& bookmarks, const PLXObjectCode& current,
                             const PLXObjectCode& second) override;
    void RegisterControls();
    bool IsOleReady() const { return m_oleReady; }
    void LoadSearchPlugin();
    int32_t LaunchSearcher(int32_t value, bool skip);
    void LaunchSearch(int32_t parameter, bool flag) override { LaunchSearcher(parameter, flag); }
    bool IsSearcherRunning() const { return GetSearchFilter(); }
    bool IsDictionaryLoaded() const { return m_dictionaryLoaded; }
    // The searcher's own filter of the loop's messages: true when it took one.
    bool FilterSearcherMessage(const void* message);
    void InstallFonts();
    void RemoveFonts();
    const RKList<RKString>& GetInstalledFonts() const { return m_installedFonts; }

private:
    class LoopHost;
    friend class LoopHost;

    void StartUp(const std::vector<std::string>* arguments);
    // Start-up steps 5 and 7; each is done once.
    void RegisterModules();
    void CreateResourceManager();
    // The drawing module's renderer, the text font manager over it and the
    // theme manager.
    void SetUpRenderingServices();
    void ShowWarning(const char* text, const char* caption);
    // One line on standard error for a page whose content could not be read.
    void ReportUnreadPage(PLXPage& page, const char* what);
    // Whether the first pages put any page in a view.
    bool IsAnyPageShown();
    void DeleteCover();
    PLXPlayerView* MakeView(const PLXObjectCode& code, RKSysHWND parent, uint32_t style, uint32_t exStyle,
                            const RKString& title, int32_t number);
    void SetPublicationVariable(const char* name, const RKScriptValue& value);
    void CreateWindowAndShowFirstPage(RKSysHWND parent, const PLXObjectCode& start, PLXPlayerPage* first);
    void CreatePanesAndShowFirstPages(RKSysHWND parent, const PLXObjectCode& start,
                                      std::vector<PLXPlayerPage*>& firstPages, int32_t count);
    // A layered view; one with no other extended style shows the system cursor.
    static void MarkLayered(PLXRunView& view, uint32_t exStyle);
    void CreateServiceManagers();
    void DeleteServiceManagers();
    // Shut-down of the sound manager: everything stopped, the device given up.
    void DeleteSoundManager();
    void ReleaseImageManager();
    // Size, place and stacking of the top-level window from the publication.
    void PlaceTopLevelWindow(RKSysHWND window, bool fullScreen);

    RKSysInstance m_instance = nullptr;
    PLXPlayerPageManager m_pageManager;
    PLXIdleTimer m_idleTimer;
    PLXPlayerHost* m_host = nullptr;
    std::unique_ptr<PLXFileManager> m_fileManager;
    std::unique_ptr<PLXCompiledFilePool> m_pool;
    std::unique_ptr<PLXTranslationManager> m_translations;
    std::unique_ptr<PLXPublication> m_publication;
    std::unique_ptr<PLXSoundManager> m_playerSound;
    std::unique_ptr<LoopHost> m_loopHost;
    std::unique_ptr<PLXPlayerRunViewManager> m_runViewManager;
    std::unique_ptr<PLXRecorderManager> m_recorder;
    std::unique_ptr<PLXResourceManager> m_resourceManager;
    std::unique_ptr<PLXJoystickManager> m_joystickManager;
    // Made with the application (its update targets join this player's
    // registry), gone at shutdown.
    std::unique_ptr<PLXTextFileManager> m_textFiles;
    // Script files read through the resource manager, shared for the run.
    std::unique_ptr<PLXScriptFileManager> m_scriptFiles;
    std::unique_ptr<PLXClockManager> m_clocks;
    std::unique_ptr<PLXSCORMManager> m_scorm;
    std::unique_ptr<PLXEmbeddedFontManager> m_embeddedFonts;
    PLXImageManager* m_imageManager = nullptr; // one reference held
    RKString m_location;
    // Why the publication's record did not read, for the line beside "Cannot load".
    std::string m_loadFailure;
    std::vector<uint32_t> m_unreadPages; // reported already
    std::string m_firstArgumentAsOption;
    RKList<RKString> m_options;
    bool m_trueColour = false;
    bool m_modulesRegistered = false;
    uint32_t m_printJob = 0;
    bool m_coverShown = false;
    uint32_t m_loadStart = 0;
    uint16_t m_closeCoverPending = 0;
    bool m_questionAsked = false;
    RKSysHWND m_parent = 0;
    bool m_exitPasswordAsked = false;
    bool m_screenSaverOff = false;
    bool m_keyboardHook = false;
    int32_t m_exitStatus = 0;
    RKString m_displayDevice;
    bool m_hasDisplayDevice = false;
    // Shell windows and plug-ins.
    void UnloadPlugins();
    std::unique_ptr<PLXCoverWindow> m_cover;
    std::unique_ptr<RKDownloadProgressDialog> m_downloadDialog;
    std::unique_ptr<PLXPrinterDlg> m_printDialog;
    std::unique_ptr<PLXPrinter> m_printer;
    std::vector<uint32_t> m_closesAfterPrinting; // windows whose close waits for the job
    bool m_quitAfterPrinting = false;
    std::unique_ptr<PLXShellImageSource> m_shellPictures;
    bool m_remotePublication = false;
    bool m_oleReady = false;
    void* m_browserLibrary = nullptr;
    void* m_searchLibrary = nullptr;
    using SearcherFilter = void (*)(uint8_t* consumed, const void* message);
    SearcherFilter m_searcherFilter = nullptr;
    bool m_dictionaryLoaded = false;
    RKList<RKString> m_installedFonts;
};
