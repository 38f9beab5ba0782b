#pragma once
// A publication written by the writer, opened through the handle pool the
// way the player opens it: top-level folder 0 open, then the player's
// publication read from it.
#include <cstdio>
#include <memory>
#include <string>

#include "PLXCommon/Files/PLXCompiledFile.h"
#include "PLXCommon/Files/PLXCompiledFilePool.h"
#include "PLXCommon/Files/PLXFileManager.h"
#include "PLXCommon/Publication/PLXPlayerPublication.h"
#include "PLXTestPlayer.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFolderFile.h"
#include "rklib2/RKFile2/RKWin32File.h"
#include "testsupport/RKTestTempDir.h"
#include "testsupport/RKTestWritePublication.h"

class PLXTestLocalFiles : public PLXFileManager {
public:
    IRKFile* OpenFile(const PLXResourceIdentifier& id) override
    {
        std::string name = id.GetName().GetText();
        FILE* f = std::fopen(name.c_str(), "rb");
        if (!f)
            return nullptr;
        std::fclose(f);
        return static_cast<IRKFile*>(new RKWin32File(name.c_str()));
    }
};

inline std::string PLXTestHead(uint32_t version)
{
    char head[64];
    std::snprintf(head, sizeof head, "container plain version 0x%08x\n", version);
    return head;
}

class PLXTestOpenedPublication {
public:
    // Writes and reads; error is the message of a read that failed.
    PLXTestOpenedPublication(PLXTestPlayer& player, const std::string& description, const char* name = "pub.plx")
    {
        path = RKTestWritePublication(dir, description, name);
        if (path.empty())
            return;
        PLXResourceIdentifier id;
        id.SetFileName(path.c_str(), -1);
        pool = std::make_unique<PLXCompiledFilePool>(id, &files);
        player.pool = pool.get();
        player.files = &files;
        handle = pool->Open(0, true);
        if (!handle)
            return;
        RKFolderFile& f = handle->GetFile();
        uint8_t top[4] = {0, 0, 0, 0};
        f.OpenFolder(top, 4, false, false, true);
        publication = std::make_unique<PLXPlayerPublication>();
        publication->SetPath(path.c_str());
        try {
            publication->Read(f);
            read = true;
        } catch (const RKFileNonFatalException& e) {
            error = "non-fatal";
        }
        player.SetPublicationObject(publication.get());
    }
    ~PLXTestOpenedPublication()
    {
        if (handle) {
            handle->GetFile().CloseFolder();
            pool->Release(handle, 0);
            handle->Release(); // the reference Open gave
        }
    }
    RKFolderFile& File() { return handle->GetFile(); }

    RKTestTempDir dir;
    std::string path;
    PLXTestLocalFiles files;
    std::unique_ptr<PLXCompiledFilePool> pool;
    PLXCompiledFile* handle = nullptr;
    std::unique_ptr<PLXPlayerPublication> publication;
    bool read = false;
    std::string error;
};
