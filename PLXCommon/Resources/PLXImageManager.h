#pragma once
// The cache every picture of a publication comes through: one image object
// per key (resource, transparency, screen format, option, rectangle),
// created on first request by the kind its resource type calls for and
// shared by later requests. Images nobody uses are released one per idle
// pass. The manager decodes nothing itself; it holds no lock and is used
// on the player thread.
#include <array>
#include <cstdint>
#include <list>

#include "PLXCommon/Resources/PLXGfxImage.h"
#include "PLXCommon/Resources/PLXImageRequest.h"
#include "PLXCommon/Resources/PLXResourceIdentifier.h"
#include "platform/RKSysStringTable.h"
#include "rklib2/RKGfxLib2/RKGfxPixelFormat.h"
#include "rklib2/RKGfxObject/IRKGfxImageObjectOwner.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class IRKGfxSession;

struct PLXImageKey {
    PLXResourceIdentifier identifier;
    uint32_t transparentColour = 0xFFFFFFFFu;
    uint32_t transparencyByte = 0;
    RKGfxPixelFormat screenFormat;
    uint32_t imageOption = 0;
    RKRect targetRect;

    // The colour-space code of the screen format takes no part.
    bool operator==(const PLXImageKey& o) const;
    uint32_t GetHashKey() const;
};

// The kinds of image object, and what each is made from.
enum class PLXImageKind { EditorResource, External, MetaFile, Internal, Vector, Icon, Count };

struct PLXImageKindArguments {
    const PLXImageKey* key = nullptr;
    IRKGfxSession* session = nullptr;
    RKSysInstance module = nullptr; // editor resources: null is the program's own
    int32_t metaFileMode = 0;       // 0 Windows metafile, 1 enhanced
};

// Answers a new image object with one reference, or null.
using PLXImageKindConstructor = PLXGfxImage* (*)(const PLXImageKindArguments& arguments);

// Called with each cached engine image.
class PLXImageVisitor {
public:
    virtual ~PLXImageVisitor() = default;
    virtual void Visit(IRKGfxImage* image) = 0;
};

class PLXImageManager : public RKUnknown, public virtual IRKGfxImageObjectOwner {
public:
    static constexpr uint32_t kBuckets = 257;

    PLXImageManager() = default;
    bool QueryInterface(RKREFIID iid, void** out) override;

    // Releases at most one cached image nobody uses.
    virtual void TrimOne();

    bool VisitImage(PLXImageVisitor& visitor, const PLXResourceIdentifier& identifier, const PLXImageRequest& request,
                    IRKGfxSession* session);
    RKInterfacePtr<IRKGfxImage> GetImage(const PLXResourceIdentifier& identifier, const PLXImageRequest& request,
                                         IRKGfxSession* session);
    bool PreloadImage(const PLXResourceIdentifier& identifier, const PLXImageRequest& request, IRKGfxSession* session);
    void UnloadImage(const PLXResourceIdentifier& identifier, const PLXImageRequest& request, IRKGfxSession* session);
    // Reads the first cached image of this named file again, when the file is there.
    void ReloadImage(const PLXResourceIdentifier& identifier);

    void ReleaseCachedImage(int32_t flags, IRKGfxImageObject* object) override;

    void SetResourceModule(RKSysInstance module) { m_resourceModule = module; }
    int32_t GetCount() const { return m_count; }
    int32_t GetSweepIndex() const { return m_sweepIndex; }

    // The kinds' constructors by kind; their modules fill the table. The
    // previous constructor is answered.
    static PLXImageKindConstructor SetKindConstructor(PLXImageKind kind, PLXImageKindConstructor constructor);
    // The kind a key's resource type makes (and the metafile mode); false: none.
    static bool KindOf(const PLXResourceIdentifier& identifier, PLXImageKind& kind, int32_t& metaFileMode);

    static PLXImageKey MakeKey(const PLXResourceIdentifier& identifier, const PLXImageRequest& request,
                               IRKGfxSession* session);

protected:
    ~PLXImageManager() override;

private:
    struct Entry {
        // Releases the image object, then the key and the engine image go.
        ~Entry();
        RKInterfacePtr<IRKGfxImage> gfxImage;
        PLXImageKey key;
        PLXGfxImage* image = nullptr;
    };
    using Bucket = std::list<Entry*>;

    Entry* Find(const PLXImageKey& key);
    Entry* FindOrCreate(const PLXImageKey& key, IRKGfxSession* session);
    PLXGfxImage* CreateImage(const PLXImageKey& key, IRKGfxSession* session);
    // The entry at a position of the iteration order, or null.
    bool At(int32_t index, uint32_t& bucket, Bucket::iterator& where);

    std::array<Bucket, kBuckets> m_cache;
    int32_t m_count = 0;
    RKSysInstance m_resourceModule = nullptr;
    int32_t m_sweepIndex = 0;
};
