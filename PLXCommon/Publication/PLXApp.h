#pragma once
// The application object as the application layer sees it: the base
// application plus the player's managers, reached through accessors.
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

class IPLXObjectGraphicsSession;
class IPLXPageGraphicsSession;
class PLXActionReceiverTable;
class PLXCompiledFilePool;
class PLXFileManager;
class PLXObjectAction;
class PLXObjectGraphicsOwner;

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

    // The calling thread's application when it is one of this layer, or null.
    static PLXApp* GetCurrent();
};
