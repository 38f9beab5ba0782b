#pragma once
// Root of everything stored in a publication or named by an object code.
#include "PLXCommon/Objects/PLXNodeBlocks.h"
#include "PLXCommon/Objects/PLXObjectCode.h"

class PLXCodedObject {
public:
    PLXCodedObject() = default;
    explicit PLXCodedObject(const PLXObjectCode& code) : m_code(code) {}
    PLXCodedObject(uint32_t word0, uint32_t word1) : m_code(PLXObjectCode::FromWords(word0, word1)) {}
    PLXCodedObject(const PLXCodedObject&) = default;
    PLXCodedObject& operator=(const PLXCodedObject&) = delete;
    virtual ~PLXCodedObject() = default;
    // Trees of these are read and freed again and again.
    PLX_NODE_BLOCKS

    PLXObjectCode GetObjectCode() const { return m_code; }
    void GetObjectCode(PLXObjectCode& out) const { out = m_code; }
    int16_t GetKind() const { return m_code.kind; }
    int16_t GetObjectType() const { return m_code.classId; }
    uint32_t GetUniqueNumber() const { return m_code.uniqueNumber; }
    bool HasClassCode(const PLXObjectCode& code) const { return m_code == code; }

private:
    PLXObjectCode m_code;
};
