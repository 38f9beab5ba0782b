#pragma once
// Names a medium: an internal resource (number, part file) or an external
// file (name), with its type code.
#include <cstdint>

#include "PLXCommon/Resources/PLXResourceType.h"
#include "rklib2/RKUtil2/RKString.h"

class RKFolderFile;

class PLXResourceIdentifier {
public:
    PLXResourceIdentifier() = default;

    // The stored form, from the next anonymous record.
    void Read(RKFolderFile& file);
    void Write(RKFolderFile& file, uint32_t version) const;

    bool operator==(const PLXResourceIdentifier& o) const;
    bool operator!=(const PLXResourceIdentifier& o) const { return !(*this == o); }
    uint32_t GetHashKey() const;

    bool IsFileName() const { return m_resourceNumber == -1; }
    bool HasResourceNumber() const { return m_resourceNumber != -1; }
    bool IsEmpty() const { return m_resourceNumber == -1 && m_name.IsEmpty(); }
    int32_t GetResourceNumber() const { return m_resourceNumber; }
    int32_t GetPart() const { return m_part; }
    bool HasEditorResourceNumber() const { return m_editorResourceNumber != -1; }
    int32_t GetEditorResourceNumber() const { return m_editorResourceNumber; }
    PLXResourceType GetType() const { return m_type; }
    void SetType(PLXResourceType type) { m_type = type; }
    const RKString& GetName() const { return m_name; }
    const RKString& GetExtension() const { return m_extension; }
    bool HasVariableName() const;
    // A path the application's file manager can open for this identifier
    // (internal resources are copied out); false when there is no file
    // manager or it found none. GetResolvedName answers that text ("" when
    // none was produced).
    bool ResolveName(RKString& out) const;
    RKString GetResolvedName() const;

    void SetFileName(const char* path, int32_t part);
    void SetResource(int32_t number, int32_t part, const char* extension = nullptr);
    void SetEditorResource(int32_t number);

private:
    RKString m_name;
    int32_t m_resourceNumber = -1;
    int32_t m_part = -1;
    int32_t m_editorResourceNumber = -1;
    PLXResourceType m_type;
    RKString m_extension;
};
