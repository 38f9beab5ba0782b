#pragma once
// Makes the fonts a publication carries usable: hands a font's bytes once to
// the player's font engine and, when text is drawn by the system, registers
// it once with the system font lookup (in memory, else through a temporary
// font file removed at the end).
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "PLXCommon/Resources/PLXResourceIdentifier.h"
#include "rklib2/RKUtil2/RKString.h"

class PLXEmbeddedFontManager {
public:
    static constexpr uint32_t kBuckets = 10;
    static constexpr const char* kFontPrefix = "RKF";

    struct Record {
        uint8_t engineRegistered = 0;
        uint8_t systemRegistered = 0;
        RKString tempFile;
    };

    PLXEmbeddedFontManager() : m_buckets(kBuckets) {}
    virtual ~PLXEmbeddedFontManager();
    PLXEmbeddedFontManager(const PLXEmbeddedFontManager&) = delete;
    PLXEmbeddedFontManager& operator=(const PLXEmbeddedFontManager&) = delete;

    void InstallFont(const PLXResourceIdentifier& identifier, bool system);
    void RemoveAll();

    bool Contains(const PLXResourceIdentifier& identifier) const;
    bool Find(const PLXResourceIdentifier& identifier, Record& record) const;
    void Store(const PLXResourceIdentifier& identifier, const Record& record);
    uint32_t GetCount() const { return m_count; }
    uint32_t GetBucketSize(uint32_t bucket) const { return uint32_t(m_buckets[bucket].size()); }

    // Reads the font record of the identifier: the two values and the font
    // bytes. False when there is no record; throws when it is too short.
    static bool ReadFontRecord(const PLXResourceIdentifier& identifier, uint16_t& first, uint16_t& second,
                               std::vector<uint8_t>& bytes);

protected:
    // The font engine's registration; false when there is no engine (the
    // text layout subsystem supplies one).
    virtual bool RegisterWithEngine(std::vector<uint8_t>& bytes, uint16_t first, uint16_t second);
    // The system step: true when registered in memory; else the temporary
    // file's path is put in tempFile.
    virtual bool RegisterWithSystem(const std::vector<uint8_t>& bytes, RKString& tempFile);

private:
    struct Entry {
        PLXResourceIdentifier resource;
        Record record;
        uint32_t bucket = 0;
    };
    Entry* FindEntry(const PLXResourceIdentifier& identifier);
    const Entry* FindEntry(const PLXResourceIdentifier& identifier) const;

    std::vector<std::list<Entry>> m_buckets;
    uint32_t m_count = 0;
    // The bytes being installed: the system's font list shares them rather
    // than taking a copy (nothing changes them after reading).
    std::shared_ptr<std::vector<uint8_t>> m_installing;
};
