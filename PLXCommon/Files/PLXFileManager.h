#pragma once
// Turns the resource identifiers of a publication into paths and open
// files: internal resources are copied out into temporary files when a real
// path is needed (once each, removed with the manager), file names are
// resolved against the publication's folder, URLs become internet files.
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "PLXCommon/Objects/PLXFileDataObject.h"
#include "PLXCommon/Resources/PLXResourceIdentifier.h"
#include "rklib2/RKUtil2/RKString.h"

class IRKFile;
class RKTempDirectory;

class PLXFileManager : public PLXFileDataObject {
public:
    static constexpr uint32_t kBuckets = 11;
    // The prefix of the temporary files that hold extracted resources.
    static constexpr const char* kResourcePrefix = "RKR";

    PLXFileManager();
    ~PLXFileManager() override;
    PLXFileManager(const PLXFileManager&) = delete;
    PLXFileManager& operator=(const PLXFileManager&) = delete;

    void Read(RKFolderFile& file) override;
    // The path or URL the identifier names; internal resources are extracted.
    virtual bool ResolvePath(const PLXResourceIdentifier& identifier, RKString& out);
    virtual IRKFile* OpenInternetFile(const char* url);
    // A file object for the path, not yet opened.
    virtual IRKFile* OpenLocalFile(const char* path);

    // A file object for the identifier (the caller owns one reference), or
    // null when it cannot be had.
    virtual IRKFile* OpenFile(const PLXResourceIdentifier& identifier);

    // Copies an internal resource into a temporary file (once); true with its path.
    bool ExtractResource(const PLXResourceIdentifier& identifier, RKString& out);
    // The same, as the file of that name inside the manager's private
    // folder. Only the name's last part counts: whatever the publication
    // writes, the file stays inside that folder.
    bool ExtractResourceAs(const PLXResourceIdentifier& identifier, RKString& out, const char* name);
    // A fresh copy of the resource as folder/name (the name a plain one, the
    // folder the caller's own); not cached.
    bool ExtractResourceInto(const PLXResourceIdentifier& identifier, const char* folder, const char* name,
                             RKString& out);

    // "%" and two hexadecimal digits become that byte (a non-digit counts as
    // 0); a "%" without two characters after it stays as it is, and a zero
    // byte is never produced.
    static RKString PercentDecode(const char* text);
    // The file for a named extraction: the name's last part, made safe,
    // inside the folder; false when no name is left.
    static bool NamedTarget(const char* folder, const char* name, std::string& target);
    // A local path or "file://" URL rebuilt as a plain path; other URLs as they are.
    static RKString LocalForm(const char* text);

    bool LookupCachedPath(const PLXResourceIdentifier& identifier, RKString& path) const;
    void CachePath(const PLXResourceIdentifier& identifier, const char* path);

    // Also where the CD layer looks for a disc's tracks copied beside it.
    void SetPublicationFolder(const char* folder);
    const RKString& GetPublicationFolder() const { return m_publicationFolder; }
    // The first CD-ROM drive ("D:"), or empty.
    const RKString& GetCDDrive() const { return m_cdDrive; }
    // The private folder for named extractions (made on first use); empty
    // when it cannot be made.
    const char* GetPrivateFolder();

private:
    struct CacheEntry {
        PLXResourceIdentifier identifier;
        RKString path;
        uint32_t bucket = 0;
    };
    static constexpr uint32_t kCopyBlock = 0x10000;
    // The last few results of a pure string step (rebuilding a local form,
    // decoding a path): a resource read by name goes through them at every
    // read, and a player names the same few files again and again.
    class Remembered {
    public:
        bool Find(std::string_view from, RKString& to);
        void Put(std::string_view from, const RKString& to);

    private:
        static constexpr size_t kEntries = 8;
        struct Entry {
            std::string from;
            RKString to;
        };
        std::mutex m_lock;
        Entry m_entries[kEntries];
        size_t m_count = 0, m_next = 0;
    };

    // Into the open descriptor (taken) when there is one, else into target
    // made anew.
    bool CopyResource(const PLXResourceIdentifier& identifier, const char* target, int descriptor = -1);

    RKString m_publicationFolder;
    RKString m_cdDrive;
    int32_t m_reserved = 0;
    std::vector<std::list<CacheEntry>> m_cache;
    std::unique_ptr<RKTempDirectory> m_privateFolder;
    std::unique_ptr<uint8_t[]> m_copyBlock;
    Remembered m_localForms, m_decodedPaths;
};
