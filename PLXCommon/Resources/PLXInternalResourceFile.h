#pragma once
// A resource stored in the publication: the folder keyed by its 4-byte
// number in the compiled file of its part.
#include <memory>

#include "PLXCommon/Resources/PLXResourceFile.h"
#include "rklib2/RKUtil2/RKCriticalSection.h"

class PLXFolderScope;
class PLXPublicationFileHandle;

class PLXInternalResourceFile : public PLXResourceFile {
public:
    explicit PLXInternalResourceFile(const PLXResourceIdentifier& identifier);
    ~PLXInternalResourceFile() override;

    bool Open(bool checkAvailability) override;
    void Close() override;
    bool Read(void* buffer, uint32_t count, uint32_t* countRead) override;
    bool Seek(int32_t offset, uint32_t origin) override;
    void GetLength(uint32_t* length) override;
    bool IsAvailable() override { return true; }
    bool IsSameFile(PLXResourceFile* other) override;
    void GetIdentifier(PLXResourceIdentifier& out) override { out = m_identifier; }

    // The part whose file holds the resource (an identifier without one
    // means the main file).
    int32_t GetPartNumber() const { return m_identifier.GetPart() < 0 ? 0 : m_identifier.GetPart(); }

private:
    void Drop();

    std::unique_ptr<PLXPublicationFileHandle> m_handle;
    std::unique_ptr<PLXFolderScope> m_scope;
    PLXResourceIdentifier m_identifier;
    RKCriticalSection m_lock;
};
