#pragma once
// The publication's state file ("STAT" container): the GUID of the
// publication it belongs to, the page each run view shows, the
// publication's script variables and the kept variables of every page.
// Writing collects the data in a working file and puts the finished file in
// place only when every byte is there, so a failed or killed save leaves the
// old file. Player thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "PLXCommon/Publication/PLXPublicationStateStore.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKString.h"
#include "script/RKScriptValue.h"

class PLXPage;
class PLXScriptGlobalObject;
class PLXTempFileName;
class RKCompiledFile;
class RKFolderFile;

struct PLXStateVariable {
    RKString name;
    RKScriptValue value;
};
using PLXStateVariableList = std::vector<PLXStateVariable>;

class PLXPublicationStateFile : public PLXPublicationStateStore {
public:
    static constexpr uint32_t kVersion = 0x01000000;
    static constexpr uint32_t kFolder = 1;

    PLXPublicationStateFile();
    ~PLXPublicationStateFile() override;

    bool Open(const char* path, bool writing) override;
    bool Close() override;
    bool Write(PLXPublication* publication) override;
    bool Read(PLXPublication* publication) override;
    void TakeSnapshot(PLXPublication* publication) override;

    const std::vector<PLXStateVariableList>& GetSnapshot() const { return m_snapshot; }

    // A variable block: the count of boolean, number and string values, then
    // each as name, attributes, kind and payload.
    static void WriteBlock(RKFolderFile& file, const PLXStateVariableList& list);
    // Into the scope; with the publication given, "PUBLICATION_TIME" moves
    // its start time so its clock goes on from the stored value.
    static void ReadBlock(RKFolderFile& file, PLXScriptGlobalObject* scope, PLXPublication* publication);
    // The start time for a stored elapsed time (seconds): NaN counts as 0,
    // the product is formed in 64 bits and wraps as the millisecond clock.
    static uint32_t StartTimeFor(uint32_t now, double seconds);

private:
    static void Pages(PLXPublication* publication, std::vector<PLXPage*>& pages);

    RKString m_path;
    std::unique_ptr<PLXTempFileName> m_working;
    bool m_writing = false;
    RKInterfacePtr<RKCompiledFile> m_container;
    std::vector<PLXStateVariableList> m_snapshot;
};
