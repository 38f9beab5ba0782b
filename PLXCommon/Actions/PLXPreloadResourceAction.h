#pragma once
// Prepares resources before the reader needs them: pictures go into the
// image cache in the pixel format of the view that shows the host, and
// every other resource is read through once (at most 1 MB) so that the
// system caches it or a download brings it. The pictures stay held while
// the action is attached; detaching releases them. Class code 3/117.
#include <cstdint>
#include <memory>
#include <vector>

#include "PLXCommon/Actions/PLXActionListEntry.h"
#include "PLXCommon/Resources/PLXResourceIdentifier.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

class IRKGfxSession;
class PLXImageManager;

class PLXPreloadResourceAction : public PLXActionListEntry {
public:
    static constexpr uint32_t kBlock = 65536;
    static constexpr uint32_t kReadLimit = 1048576;

    PLXPreloadResourceAction();
    explicit PLXPreloadResourceAction(const PLXObjectCode& code);
    // A copy has the list, no host and the mark clear.
    PLXPreloadResourceAction(const PLXPreloadResourceAction& other);

    void Read(RKFolderFile& file) override;
    bool Equals(PLXActionListEntry* other) override;
    PLXActionListEntry* Clone() override { return new PLXPreloadResourceAction(*this); }
    int32_t Attach(PLXActionHost* host) override;
    void Detach(PLXActionHost* host) override;
    int32_t Visit(Visitor visitor, intptr_t user) override { return visitor(this, user); }
    void RemapObjectCodes(PLXObjectCodeRemap&) override {}
    // Always 1.
    int32_t Execute(PLXActionNotifyCallback* callback, int32_t flag) override;

    void AddResource(const PLXResourceIdentifier& identifier) { m_resources.push_back(identifier); }
    const std::vector<PLXResourceIdentifier>& GetResources() const { return m_resources; }
    bool IsLoaded() const { return m_loaded != 0; }
    // Raster pictures and the two metafile kinds.
    static bool IsImage(const PLXResourceIdentifier& identifier);
    // Reads the resource in blocks up to the limit; the bytes read, or -1
    // when it cannot be opened.
    static int64_t ReadThrough(const PLXResourceIdentifier& identifier);

private:
    // The cache and the display description of the host's view; false when
    // either is missing.
    bool GetTarget(PLXImageManager*& images, RKInterfacePtr<IRKGfxSession>& session);

    std::vector<PLXResourceIdentifier> m_resources;
    PLXActionHost* m_host = nullptr;
    uint8_t m_loaded = 0;
};
