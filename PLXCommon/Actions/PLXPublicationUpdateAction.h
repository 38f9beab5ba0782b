#pragma once
// Updates the installed publication from a folder of newer files (a disc, a
// share, a download folder): after the reader agrees, every file newer than
// its installed copy is copied into the publication's folder, and the player
// closes and starts again, copying first what could not be copied while it
// ran. Class code 3/126; runs at once and answers done.
#include <cstdint>
#include <string>
#include <vector>

#include "PLXCommon/Actions/PLXActionListEntry.h"
#include "rklib2/RKUtil2/RKString.h"

class PLXPlayer;

class PLXPublicationUpdateAction : public PLXActionListEntry {
public:
    enum Mode : uint32_t { kCopyNewer = 0, kSelectOnly = 1 };
    static constexpr const char* kAskCaption = "Update the publication";
    // Names listed in the question; the rest are counted.
    static constexpr size_t kListedNames = 20;

    PLXPublicationUpdateAction() : PLXActionListEntry(PLXObjectCode(3, 126, 0)) {}
    PLXPublicationUpdateAction(const PLXPublicationUpdateAction& other)
        : PLXActionListEntry(other), m_mode(other.m_mode), m_source(other.m_source)
    {
    }

    void Read(RKFolderFile& file) override;
    bool Equals(PLXActionListEntry* other) override;
    PLXActionListEntry* Clone() override { return new PLXPublicationUpdateAction(*this); }
    int32_t Attach(PLXActionHost* host) override;
    void Detach(PLXActionHost* host) override;
    int32_t Visit(Visitor visitor, intptr_t user) override { return visitor(this, user); }
    void RemapObjectCodes(PLXObjectCodeRemap&) override {}
    // 2 without a host, else 1 whatever happened.
    int32_t Execute(PLXActionNotifyCallback* callback, int32_t flag) override;

    // The box's text for an update of folder from source with these files.
    static std::string QuestionText(const std::string& source, const std::string& folder,
                                    const std::vector<std::string>& names);

    uint32_t GetMode() const { return m_mode; }
    void SetMode(uint32_t mode) { m_mode = mode; }
    const RKString& GetSource() const { return m_source; }
    void SetSource(const RKString& source) { m_source = source; }

private:
    // The folder the reader picks; empty on Cancel.
    std::string BrowseForSource();
    // The stored folder with its placeholders and expressions filled in.
    std::string ResolveSource(const RKString& text);

    uint32_t m_mode = kCopyNewer;
    RKString m_source;
    PLXActionHost* m_host = nullptr;
};
