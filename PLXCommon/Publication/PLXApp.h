#pragma once
// The application object as the application layer sees it: the base
// application plus the player's managers, reached through accessors.
#include <cstdint>

#include "PLXCommon/Objects/PLXObjectCode.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKList.h"
#include "rklib2/RKUtil2/RKString.h"
#include "rklib2/RKVector/IRKTemplateVectorManager.h"

class PLXDatabaseManager;
class IPLXObjectGraphicsSession;
class IPLXPageGraphicsSession;
class PLXActionReceiver;
class PLXActionReceiverTable;
class PLXCompiledFilePool;
class PLXFileManager;
class PLXObjectAction;
class PLXObjectGraphicsOwner;
class PLXPageManager;
class PLXPublication;
class RKMonitorManager;
class PLXScriptEventHandler;
class RKScriptObject;
class PLXImageManager;
class PLXResourceManager;
class PLXScriptFileManager;
class PLXSoundManager;
class PLXTextExpressionManager;

class PLXApp : public RKApp {
public:
    PLXApp() = default;

    // The player's table of action receivers.
    virtual PLXActionReceiverTable* GetActionReceiverTable() = 0;
    // The publication's handle pool (null until the publication file is found).
    virtual PLXCompiledFilePool* GetCompiledFile() = 0;
    virtual PLXFileManager* GetFileManager() = 0;
    // The player's request queue: takes the caller's reference to the action
    // and delivers it later on the player thread (aborting and releasing it
    // when it finds no receiver). Safe from any thread.
    virtual void QueueRequest(PLXObjectAction* action) = 0;
    // On the player thread delivers at once and answers the receiver's
    // answer; from another thread queues (with a reference of its own),
    // wakes the player thread and answers 1. The caller keeps its reference.
    virtual int32_t PostRequest(PLXObjectAction* action) = 0;
    // Delivers the action once the delay (ms, from the time the main loop
    // stored for this pass) has passed; takes the caller's reference.
    virtual void ScheduleDelayed(PLXObjectAction* action, uint32_t delay)
    {
        (void)delay;
        Discard(action);
    }
    // Delivers a copy to every page instance and object of every run view at
    // once and answers the OR of the answers; the caller keeps its reference.
    virtual int32_t BroadcastObjectAction(PLXObjectAction* action) = 0;
    // The receiver the three codes name (special codes, run views, the
    // publication, then the receiver table), or null.
    virtual PLXActionReceiver* FindReceiver(const PLXObjectCode& target, const PLXObjectCode& view,
                                            const PLXObjectCode& page)
    {
        (void)target;
        (void)view;
        (void)page;
        return nullptr;
    }

    // The player's managers; null where the application has none.
    virtual PLXResourceManager* GetResourceManager() { return nullptr; }
    virtual PLXImageManager* GetImageManager() { return nullptr; }
    // Every run view draws itself again (a picture changed under it).
    virtual void RefreshAllViews() {}
    // The display changed: a publication running full screen moves its main
    // window to cover the primary screen again.
    virtual void FitMainWindowToScreen() {}
    // A resource's file could not be opened (kind 1): the player says nothing.
    virtual void ReportResourceFailure(int32_t kind) { (void)kind; }
    // An outside file is not there: 2 asks to look again, anything else
    // gives up. The player gives up at once.
    virtual int32_t AskRetryMissingFile(const char* path, int32_t a, int32_t b)
    {
        (void)path;
        (void)a;
        (void)b;
        return 1;
    }
    virtual PLXSoundManager* GetPlayerSoundManager() { return nullptr; }
    virtual PLXTextExpressionManager* GetTextExpressionManager() { return nullptr; }
    virtual PLXScriptFileManager* GetScriptFileManager() { return nullptr; }

    // A graphics session for an object drawn on the page session, nested in
    // the parent's session when there is one (see
    // PLXObjectGraphicsSessionFactory); false when none was made.
    virtual bool CreateObjectGraphicsSession(PLXObjectGraphicsOwner* owner, IPLXPageGraphicsSession* page,
                                             IPLXObjectGraphicsSession* parent,
                                             RKInterfacePtr<IPLXObjectGraphicsSession>& out);
    // The player's page manager, its publication and monitors (null when
    // the application has none).
    virtual PLXPageManager* GetPageManager() { return nullptr; }
    virtual PLXPublication* GetPublication() { return nullptr; }
    virtual RKMonitorManager* GetMonitorManager() { return nullptr; }
    // The shared prototype at the index, made through the asking object on
    // first request (null where the application keeps none), and the script
    // "Database" constructor.
    virtual RKScriptObject* GetPrototype(int32_t index, PLXScriptEventHandler* object)
    {
        (void)index;
        (void)object;
        return nullptr;
    }
    virtual RKScriptObject* GetDatabaseConstructor() { return nullptr; }
    // The database manager of the database actions and the script database
    // objects; null where the application keeps none.
    virtual PLXDatabaseManager* GetDatabaseManager() { return nullptr; }
    // The password dialog: the entered text, or "" when the reader cancels
    // (and where the application has no dialog).
    virtual RKString AskPassword() { return RKString(""); }
    // The bookmark dialog on a copy of the reader's bookmarks, with the
    // current page and the asking action's view code; the copy holds the
    // edited list afterwards. Answers true (with no dialog, the copy as given).
    virtual bool ShowBookmarksDialog(RKList<PLXObjectCode>& bookmarks, const PLXObjectCode& current,
                                     const PLXObjectCode& view)
    {
        (void)bookmarks;
        (void)current;
        (void)view;
        return true;
    }
    // Closes the cover window (at once with the flag).
    virtual void CloseCover(bool now) { (void)now; }
    // Printing: the print-job flag (the job runs while it is set), the
    // modeless "Printing" dialog whose Cancel clears it (its window, or 0
    // where the application has none), and a pass over that dialog's
    // messages between the job's steps.
    virtual void SetPrinting() {}
    virtual void ClearPrinting() {}
    virtual bool IsPrinting() { return false; }
    virtual uint32_t ShowPrintingDialog() { return 0; }
    virtual void ClosePrintingDialog() {}
    virtual void PumpPrintingDialog() {}
    // A window closed while a print job runs waits for the job's end (the
    // job holds the pages and views it prints): true when its close was put
    // off, to be sent again once the printer tells the job ended.
    virtual bool DeferCloseWhilePrinting(uint32_t window) { (void)window; return false; }
    virtual void OnPrintJobEnded() {}
    // Asks the reader once whether to open outside content; later calls
    // answer yes without asking. Without a reader to ask: no.
    virtual bool ConfirmOnce() { return false; }
    // A translated text of the publication ("" where there is none).
    virtual RKString GetTranslatedText(int32_t number)
    {
        (void)number;
        return RKString("");
    }

    // The library of ready-made vector pictures, made on first use and kept.
    virtual IRKTemplateVectorManager* GetTemplateVectorLibrary();

    // The calling thread's application when it is one of this layer, or null.
    static PLXApp* GetCurrent();

private:
    RKInterfacePtr<IRKTemplateVectorManager> m_templateLibrary;

    // Aborts and releases an action the application cannot take.
    static void Discard(PLXObjectAction* action);
};
