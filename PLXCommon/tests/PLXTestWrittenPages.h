#pragma once
// Writer-made publications for page tests: the pool over the written file,
// and the pages of its first chapter read from their index records.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "PLXCommon/Files/PLXCompiledFile.h"
#include "PLXCommon/Files/PLXCompiledFilePool.h"
#include "PLXCommon/Files/PLXFileManager.h"
#include "PLXCommon/Publication/PLXPlayerPage.h"
#include "PLXCommon/Publication/PLXPlayerPageManager.h"
#include "PLXCommon/tests/PLXTestSupport.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKWin32File.h"
#include "testsupport/RKTestTempDir.h"
#include "testsupport/RKTestWritePublication.h"

namespace PLXTestWrittenPages {

class LocalFiles : public PLXFileManager {
public:
    IRKFile* OpenFile(const PLXResourceIdentifier& id) override
    {
        std::string name = id.GetName().GetText();
        if (name.rfind("file://", 0) == 0)
            name = name.substr(7);
        FILE* f = std::fopen(name.c_str(), "rb");
        if (!f)
            return nullptr;
        std::fclose(f);
        return static_cast<IRKFile*>(new RKWin32File(name.c_str()));
    }
};

class PageApp : public PLXTestApp {
public:
    PLXPageManager* GetPageManager() override { return &manager; }
    PLXPlayerPageManager manager;
};

// A written publication, its pool, and the pages of its first chapter read
// from their index records.
class Written {
public:
    explicit Written(const std::string& description)
    {
        path = RKTestWritePublication(dir, description);
        PLXResourceIdentifier id;
        id.SetFileName(path.c_str(), -1);
        pool = std::make_unique<PLXCompiledFilePool>(id, &files);
    }

    // Reads the index records of the pages with the given codes.
    std::vector<std::unique_ptr<PLXPlayerPage>> ReadPages(std::initializer_list<int32_t> uniques, bool& ok)
    {
        std::vector<std::unique_ptr<PLXPlayerPage>> pages;
        ok = true;
        PLXCompiledFile* h = pool->Open(0, true);
        if (!h) {
            ok = false;
            return pages;
        }
        RKFolderFile& f = h->GetFile();
        uint8_t top[4] = {0, 0, 0, 0};
        uint8_t pub[4] = {0, 0, 1, 0};
        uint8_t chapter[8];
        PLXObjectCode(0, 2, 1).ToBytes(chapter);
        f.OpenFolder(top, 4, false, false, true);
        f.OpenFolder(pub, 4, false, false, true);
        f.OpenFolder(chapter, 8, false, false, true);
        for (int32_t u : uniques) {
            auto page = std::make_unique<PLXPlayerPage>(PLXObjectCode(0, 4, u));
            try {
                page->Read(f);
            } catch (const RKFileNonFatalException&) {
                ok = false;
            }
            pages.push_back(std::move(page));
        }
        f.CloseFolder();
        f.CloseFolder();
        f.CloseFolder();
        pool->Release(h, 0);
        return pages;
    }

    RKTestTempDir dir;
    std::string path;
    LocalFiles files;
    std::unique_ptr<PLXCompiledFilePool> pool;
};

inline std::string Head(uint32_t version)
{
    char head[64];
    std::snprintf(head, sizeof head, "container plain version 0x%08x\n", version);
    return head;
}

} // namespace PLXTestWrittenPages
