#pragma once
// The application object as the application layer sees it: the base
// application plus the player's managers, reached through accessors.
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKString.h"

class IPLXObjectGraphicsSession;
class IPLXPageGraphicsSession;
class PLXActionReceiverTable;
class PLXCompiledFilePool;
class PLXFileManager;
class PLXObjectAction;
class PLXObjectGraphicsOwner;
class PLXPageManager;
class PLXPublication;
class RKMonitorManager;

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
    // when it finds no receiver).
    virtual void QueueRequest(PLXObjectAction* action) = 0;
    // Delivers a copy to every page instance and object of every run view at
    // once; the caller keeps its reference.
    virtual void BroadcastObjectAction(PLXObjectAction* action) = 0;
    // Delivers at once on the player thread; the caller keeps its reference.
    virtual void PostRequest(PLXObjectAction* action) = 0;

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
    // The password dialog: the entered text, or "" when the reader cancels
    // (and where the application has no dialog).
    virtual RKString AskPassword() { return RKString(""); }
    // Closes the cover window (at once with the flag).
    virtual void CloseCover(bool now) { (void)now; }

    // The calling thread's application when it is one of this layer, or null.
    static PLXApp* GetCurrent();
};
