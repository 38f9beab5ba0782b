#pragma once
// The application the publication fuzz targets read under: a player with
// the page manager, and the chapter and page kinds registered.
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXCommon/Player/PLXPlayer.h"
#include "PLXCommon/Publication/PLXChapter.h"
#include "PLXCommon/Publication/PLXPlayerPage.h"
#include "PLXCommon/Publication/PLXPlayerPageManager.h"
#include "rklib2/RKText/RKTextLibrary.h"

class PLXFuzzPlayer : public PLXPlayer {
public:
    PLXFuzzPlayer()
    {
        IRKLibraryEntryPoint* entry = RKGetTextLibraryEntryPoint();
        RegisterLibrary(entry);
        entry->Release();
    }
    RKSysInstance GetResourceInstance() override { return nullptr; }
    RKSoundManager* GetSoundManager() override { return nullptr; }
    PLXCompiledFilePool* GetCompiledFile() override { return nullptr; }
    PLXFileManager* GetFileManager() override { return nullptr; }
    PLXPageManager* GetPageManager() override { return &pages; }
    PLXPlayerPageManager pages;

    static void RegisterKinds()
    {
        static bool done = false;
        if (done)
            return;
        done = true;
        PLXClassRegistry::Register(nullptr, 0, 2, [](uint32_t w0, uint32_t w1) -> PLXCodedObject* {
            return new PLXChapter(PLXObjectCode::FromWords(w0, w1));
        });
        PLXClassRegistry::Register(nullptr, 0, 4, [](uint32_t w0, uint32_t w1) -> PLXCodedObject* {
            return new PLXPlayerPage(PLXObjectCode::FromWords(w0, w1));
        });
    }
};
