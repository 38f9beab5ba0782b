#pragma once
// The page snapshots of a publication: PNG files in a private temporary
// folder (made on the first snapshot, prefix "snp"), one per page instance
// unique number, named "%s%08x.png" from the folder. Everything goes with
// the list.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "rklib2/RKUtil2/RKString.h"

class PLXPageInstance;
class PLXView;
class RKTempDirectory;

class PLXSnapshotList {
public:
    PLXSnapshotList();
    ~PLXSnapshotList();
    PLXSnapshotList(const PLXSnapshotList&) = delete;
    PLXSnapshotList& operator=(const PLXSnapshotList&) = delete;

    // The file a snapshot of the page instance goes to, making the folder
    // on first use; "" when the folder cannot be made.
    RKString GetSnapshotPath(uint32_t number);
    // Records a written snapshot once per number and path.
    void AddEntry(uint32_t number, const RKString& path);
    // The path recorded for the number, "" when none.
    RKString Find(uint32_t number) const;
    const std::vector<std::pair<uint32_t, RKString>>& GetEntries() const { return m_entries; }
    // The folder ("" until the first snapshot).
    RKString GetFolder() const;

    // The view's picture into the instance's snapshot file, recorded once per
    // number and path; false when nothing was written.
    bool TakeSnapshot(PLXPageInstance* instance, PLXView* view);
    // The view's picture at the page's size as a 24-bit image: ".png" writes a
    // PNG, ".jpg" and ".jpeg" (any case) a JPEG of quality 90; any other
    // extension writes nothing. False when nothing was written.
    static bool SaveViewImage(const RKString& fileName, PLXView* view);

private:
    std::unique_ptr<RKTempDirectory> m_folder;
    std::vector<std::pair<uint32_t, RKString>> m_entries;
};
