#pragma once
// A player for tests of the player services: the core player with the
// application's parts a test gives it (publication, file pool, host mode)
// and a record of the script links it was asked to run.
#include <string>
#include <vector>

#include "PLXCommon/Actions/PLXObjectAction.h"
#include "PLXCommon/Files/PLXFileManager.h"
#include "PLXCommon/Player/PLXPlayer.h"
#include "PLXCommon/Publication/PLXPublication.h"
#include "PLXCommon/Publication/PLXPublicationProperties.h"

class PLXServicesPlayer : public PLXPlayer {
public:
    RKSysInstance GetResourceInstance() override { return nullptr; }
    RKSoundManager* GetSoundManager() override { return nullptr; }
    PLXCompiledFilePool* GetCompiledFile() override { return pool; }
    PLXFileManager* GetFileManager() override { return &files; }
    PLXPublication* GetPublication() override { return publication; }
    int32_t GetHostMode() override { return hostMode; }
    int32_t OpenScriptLink(const char* text) override
    {
        scriptLinks.push_back(text ? text : "");
        return hostMode;
    }
    // With recordPosts, posted requests are noted (code) instead of delivered.
    int32_t PostRequest(PLXObjectAction* action) override
    {
        if (!recordPosts)
            return PLXPlayer::PostRequest(action);
        posted.push_back(action->GetActionCode());
        return 1;
    }
    bool recordPosts = false;
    std::vector<int32_t> posted;
    // Pages whose file has not arrived (and never will).
    bool EnsurePageAvailable(PLXRecursiveObjectContainer* page) override
    {
        for (const PLXObjectCode& c : unavailable)
            if (page && page->GetObjectCode() == c)
                return false;
        return true;
    }
    std::vector<PLXObjectCode> unavailable;

    PLXPublication* publication = nullptr;
    PLXCompiledFilePool* pool = nullptr;
    PLXFileManager files;
    int32_t hostMode = 1;
    std::vector<std::string> scriptLinks;
};

// A publication with a default property set and nothing read.
class PLXServicesPublication : public PLXPublication {
public:
    PLXServicesPublication() : PLXPublication(PLXObjectCode(0, 1, 0))
    {
        GetPropertySets().SetOwner(this);
        GetPropertySets().CreateDefaultSet();
    }
    ~PLXServicesPublication() override { ClearProperties(); }
    PLXObjectProperties* CreateProperties() override { return new PLXPublicationProperties; }
    PLXPublicationProperties& Props() { return *GetPublicationProperties(); }
};
