#pragma once
// The player's page manager: the pages whose content is in memory, with the
// time each was loaded. When the player is idle it unloads the earliest
// loaded page that nobody references, while more than one page is loaded.
#include <cstdint>
#include <functional>
#include <vector>

#include "PLXCommon/Publication/PLXPageManager.h"
#include "rklib2/RKUtil2/RKCriticalSection.h"

class PLXPlayerPage;

class PLXPlayerPageManager : public PLXPageManager {
public:
    struct Entry {
        PLXPage* page = nullptr;
        uint32_t loadTime = 0; // ms of the multimedia clock
        uint64_t order = 0;    // load order: the clock may wrap or stand still
    };

    PLXPlayerPageManager() = default;
    ~PLXPlayerPageManager() override = default;

    // Told of each page whose content could not be read (the page is then
    // not shown), with a few words on what was wrong.
    using FailureReporter = std::function<void(PLXPage& page, const char* what)>;
    void SetFailureReporter(FailureReporter reporter) { m_reporter = std::move(reporter); }

    bool Load(PLXPage* page) override;
    void Release(PLXPage* page) override { (void)page; }
    void Forget(PLXPage* page) override;
    // Unloads one idle page; true when it did.
    bool EvictIdlePage();

    bool IsLoaded(PLXPage* page);
    int32_t GetLoadedCount();
    // The loaded pages, earliest loaded first.
    std::vector<PLXPage*> GetLoadedPages();

private:
    RKCriticalSection m_lock;
    std::vector<Entry> m_entries;
    uint64_t m_nextOrder = 0;
    FailureReporter m_reporter;
};
