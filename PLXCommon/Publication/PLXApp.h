#pragma once
// The application object as the application layer sees it: the base
// application plus the player's managers, reached through accessors.
#include "rklib2/RKApp/RKApp.h"

class PLXActionReceiverTable;
class PLXCompiledFilePool;
class PLXFileManager;

class PLXApp : public RKApp {
public:
    PLXApp() = default;

    // The player's table of action receivers.
    virtual PLXActionReceiverTable* GetActionReceiverTable() = 0;
    // The publication's handle pool (null until the publication file is found).
    virtual PLXCompiledFilePool* GetCompiledFile() = 0;
    virtual PLXFileManager* GetFileManager() = 0;

    // The calling thread's application when it is one of this layer, or null.
    static PLXApp* GetCurrent();
};
