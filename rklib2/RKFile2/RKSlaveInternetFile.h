#pragma once
// A second reader of another internet file's download, with a position,
// a handle and an event of its own.
#include "rklib2/RKFile2/RKInternetFile.h"

class RKSlaveInternetFile : public RKInternetFile {
public:
    // Holds the master (a reference) and joins its list of readers.
    explicit RKSlaveInternetFile(RKInternetFile* master);
    ~RKSlaveInternetFile() override;

    // Never waits: fails unless the master's download has finished, or has
    // data with its temporary file there.
    bool Open(uint32_t flags) override;
    void Close() override;
    IRKFile* Clone() override;
    bool Exists() override { return false; }
    uint32_t SetPath(const char*) override { return uint32_t(m_path.GetLength()); }
    void SetNotify(RKInternetFileNotify*) override {}
    void Cancel() override {}

    RKInternetFile* GetSource() override { return m_master; }
    RKInternetFile* GetMaster() const { return m_master; }

private:
    RKInternetFile* m_master;
};
