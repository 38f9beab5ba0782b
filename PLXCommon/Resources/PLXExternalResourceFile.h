#pragma once
// A resource in a file outside the publication, opened through the
// application's file manager (which resolves the name).
#include "PLXCommon/Resources/PLXResourceFile.h"
#include "rklib2/RKFile2/IRKFile.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

class PLXExternalResourceFile : public PLXResourceFile {
public:
    explicit PLXExternalResourceFile(const PLXResourceIdentifier& identifier);
    ~PLXExternalResourceFile() override;

    bool Open(bool checkAvailability) override;
    void Close() override;
    bool Read(void* buffer, uint32_t count, uint32_t* countRead) override;
    bool Seek(int32_t offset, uint32_t origin) override;
    void GetLength(uint32_t* length) override;
    bool IsAvailable() override;
    bool IsSameFile(PLXResourceFile* other) override;
    void GetIdentifier(PLXResourceIdentifier& out) override { out = m_identifier; }
    // Another file manager answer for the identifier than the open one.
    bool HasChanged() override;

    // The outside file's path; "" without a file.
    void GetPath(RKString& out);
    IRKFile* GetFile() const { return m_file.Get(); }

private:
    static IRKFile* OpenThroughFileManager(const PLXResourceIdentifier& identifier);

    RKInterfacePtr<IRKFile> m_file;
    PLXResourceIdentifier m_identifier;
    uint32_t m_openCount = 0;
};
