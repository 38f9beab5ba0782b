#pragma once
// One parsed and compiled copy of each script file of the publication for
// the whole run, shared by every object that includes it, with a use
// count. A file that could not be read or parsed is remembered as such and
// not read again.
#include <cstdint>
#include <memory>
#include <vector>

#include "PLXCommon/Resources/PLXResourceIdentifier.h"

class PLXScriptParser;

class PLXScriptFileManager {
public:
    // Where a script file's bytes come from.
    class Source {
    public:
        virtual ~Source() = default;
        // False when there is no such resource or it cannot be read.
        virtual bool LoadData(const PLXResourceIdentifier& identifier, std::vector<uint8_t>& data) = 0;
    };
    // Script files are small texts; anything larger is damage.
    static constexpr uint32_t kMaxScriptBytes = 16u << 20;

    struct PLXScriptFile {
        PLXResourceIdentifier resource;
        std::unique_ptr<PLXScriptParser> parser; // null: unreadable or did not parse
        int32_t useCount = 1;
    };

    // source: null reads through the application's resource manager.
    explicit PLXScriptFileManager(Source* source = nullptr);
    virtual ~PLXScriptFileManager();
    PLXScriptFileManager(const PLXScriptFileManager&) = delete;
    PLXScriptFileManager& operator=(const PLXScriptFileManager&) = delete;

    // The shared parser of the file (null when it failed); counts one use.
    virtual PLXScriptParser* Load(const PLXResourceIdentifier& identifier);
    virtual void Release(const PLXResourceIdentifier& identifier);

    int32_t GetFileCount() const { return int32_t(m_files.size()); }
    // The entry of the identifier, or null.
    const PLXScriptFile* Find(const PLXResourceIdentifier& identifier) const;

private:
    std::unique_ptr<PLXScriptFile> MakeEntry(const PLXResourceIdentifier& identifier);
    bool ReadThroughResourceManager(const PLXResourceIdentifier& identifier, std::vector<uint8_t>& data);

    Source* m_source;
    std::vector<std::unique_ptr<PLXScriptFile>> m_files;
};
