#pragma once
// The player's publication: the publication with the reader of its top
// record (search dictionary, browser flag, property sets, text resolutions,
// GUID, further settings, random seed, kerning tables) and of its chapters.
// Opening a publication starts here.
#include <cstdint>
#include <string>

#include "PLXCommon/Files/PLXString.h"
#include "PLXCommon/Publication/PLXPublication.h"

// The code page text objects give their rich text (0: the system's ANSI).
extern int32_t PLXDefaultTextCodePage;

class PLXPlayerPublication : public PLXPublication {
public:
    static constexpr uint32_t kSeedVersion = 0x5000046;    // "SEED" is read above it
    static constexpr uint32_t kKerningVersion = 0x500004F; // "KERN" is read above it
    static constexpr int32_t kMissingKernValue = 100;

    PLXPlayerPublication();
    ~PLXPlayerPublication() override;

    void Read(RKFolderFile& file) override;
    bool IsPublication() override { return true; }
    PLXPublicationProperties* GetPublicationPropertiesOfContainer();
    PLXPublicationProperties* GetPublicationProperties() override;
    PLXObjectProperties* CreateProperties() override;

    uint32_t GetRandomSeed() const { return m_seed; }
    uint8_t GetSettingsFlag1() const { return m_flag1; }
    uint8_t GetSettingsFlag2() const { return m_flag2; }
    const PLXString& GetSettingsText2() const { return m_text2; }
    uint8_t GetSettingsFlag3() const { return m_flag3; }
    const PLXString& GetSettingsText3() const { return m_text3; }
    uint8_t GetTrailingByte() const { return m_trailing; }
    // Whether the GUID came from the file (else it was made from the name).
    bool HasStoredGuid() const { return m_storedGuid; }

    // A name-based (version 5) GUID from the publication's file name and
    // title: the same publication gets the same GUID on every run.
    static void MakeNameGuid(const std::string& fileName, const char* title, uint8_t guid[16]);

private:
    void ReadSearchDictionary(RKFolderFile& file);
    void ReadBrowserFlag(RKFolderFile& file);
    void ReadGuid(RKFolderFile& file);
    void ReadSettings(RKFolderFile& file);
    void ReadSeed(RKFolderFile& file);
    void ReadKerning(RKFolderFile& file);

    uint8_t m_flag1 = 1;
    uint8_t m_flag2 = 0;
    PLXString m_text2;
    uint8_t m_flag3 = 0;
    PLXString m_text3;
    uint8_t m_trailing = 0xFF;
    uint32_t m_seed = 0;
    bool m_storedGuid = false;
};
