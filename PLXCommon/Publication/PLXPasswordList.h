#pragma once
// The publication's passwords, each with the codes of the chapters and pages
// it opens, in file order.
#include <cstdint>
#include <vector>

#include "PLXCommon/Files/PLXString.h"
#include "PLXCommon/Objects/PLXObjectCode.h"

class RKFolderFile;

class PLXPasswordList {
public:
    struct Password {
        PLXString text;
        std::vector<PLXObjectCode> objects;
    };
    // A record holding more codes than this is damaged.
    static constexpr size_t kMaxCodes = 0x100000;

    // Clears the list, then reads a 16-bit count (missing: 0) and per entry
    // the text and the codes up to the zero code, which a cut record
    // supplies.
    void Read(RKFolderFile& file);
    void CopyFrom(const PLXPasswordList& other) { m_entries = other.m_entries; }
    void Clear() { m_entries.clear(); }
    void Add(const char* text, std::vector<PLXObjectCode> objects);

    // The first entry whose text equals the text ignoring ASCII letter case;
    // an empty text matches only an empty entry.
    const Password* FindPassword(const char* text) const;
    bool PasswordGrantsAccess(const char* text, const PLXObjectCode& code) const;
    const std::vector<Password>& GetEntries() const { return m_entries; }

private:
    std::vector<Password> m_entries;
};
