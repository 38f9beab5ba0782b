#include "PLXCommon/Resources/PLXImageManager.h"

#include <atomic>
#include <sys/stat.h>

#include "PLXCommon/Publication/PLXApp.h"
#include "rklib2/RKGfxLib2/IRKGfxSession.h"
#include "rklib2/RKUtil2/RKStringHash.h"

namespace PLXImageManagerParts {

std::atomic<PLXImageKindConstructor> g_kinds[size_t(PLXImageKind::Count)];

uint32_t Continue(uint32_t h, uint32_t word)
{
    for (int i = 0; i < 4; ++i)
        h = 2 * h + ((word >> (8 * i)) & 0xFF);
    return h;
}

} // namespace PLXImageManagerParts

bool PLXImageKey::operator==(const PLXImageKey& o) const
{
    const RKGfxPixelFormat& a = screenFormat;
    const RKGfxPixelFormat& b = o.screenFormat;
    return identifier == o.identifier && transparentColour == o.transparentColour &&
           transparencyByte == o.transparencyByte && a.bitsPerPixel == b.bitsPerPixel && a.redMask == b.redMask &&
           a.redShift == b.redShift && a.greenMask == b.greenMask && a.greenShift == b.greenShift &&
           a.blueMask == b.blueMask && a.blueShift == b.blueShift && imageOption == o.imageOption &&
           targetRect.left == o.targetRect.left && targetRect.top == o.targetRect.top &&
           targetRect.right == o.targetRect.right && targetRect.bottom == o.targetRect.bottom;
}

uint32_t PLXImageKey::GetHashKey() const
{
    using PLXImageManagerParts::Continue;
    const RKGfxPixelFormat& f = screenFormat;
    uint32_t h = identifier.GetHashKey();
    for (uint32_t word : {transparentColour, transparencyByte, f.fourCC, uint32_t(f.bitsPerPixel), f.redMask,
                          uint32_t(f.redShift), f.greenMask, uint32_t(f.greenShift), f.blueMask, uint32_t(f.blueShift),
                          imageOption, uint32_t(targetRect.left), uint32_t(targetRect.top), uint32_t(targetRect.right),
                          uint32_t(targetRect.bottom)})
        h = Continue(h, word);
    return h;
}

PLXImageManager::Entry::~Entry()
{
    if (image)
        image->Release();
    image = nullptr;
}

PLXImageManager::~PLXImageManager()
{
    for (Bucket& bucket : m_cache) {
        for (Entry* e : bucket) {
            if (e->gfxImage) {
                e->gfxImage->Close();
                e->gfxImage.Release();
            }
            delete e;
        }
        bucket.clear();
    }
    m_count = 0;
}

bool PLXImageManager::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKGfxImageObjectOwner))
        return Answer(static_cast<IRKGfxImageObjectOwner*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

void PLXImageManager::ReleaseCachedImage(int32_t flags, IRKGfxImageObject* object)
{
    (void)flags;
    (void)object;
}

PLXImageKindConstructor PLXImageManager::SetKindConstructor(PLXImageKind kind, PLXImageKindConstructor constructor)
{
    if (kind >= PLXImageKind::Count)
        return nullptr;
    return PLXImageManagerParts::g_kinds[size_t(kind)].exchange(constructor);
}

bool PLXImageManager::KindOf(const PLXResourceIdentifier& identifier, PLXImageKind& kind, int32_t& metaFileMode)
{
    metaFileMode = 0;
    switch (identifier.GetType().GetCode()) {
    case PLXResourceType::Bitmap:
        kind = identifier.HasEditorResourceNumber() ? PLXImageKind::EditorResource : PLXImageKind::External;
        return true;
    case PLXResourceType::Metafile:
    case PLXResourceType::Metafile2:
        kind = PLXImageKind::MetaFile;
        return true;
    case PLXResourceType::EnhancedMetafile:
        kind = PLXImageKind::MetaFile;
        metaFileMode = 1;
        return true;
    case PLXResourceType::InternalImage:
        kind = PLXImageKind::Internal;
        return true;
    case PLXResourceType::Vector:
        kind = PLXImageKind::Vector;
        return true;
    case PLXResourceType::Cursor:
    case PLXResourceType::AnimatedCursor:
    case PLXResourceType::Icon:
        kind = PLXImageKind::Icon;
        return true;
    default:
        return false;
    }
}

PLXImageKey PLXImageManager::MakeKey(const PLXResourceIdentifier& identifier, const PLXImageRequest& request,
                                     IRKGfxSession* session)
{
    PLXImageKey key;
    key.identifier = identifier;
    key.transparentColour = 0xFFFFFFFFu;
    key.transparencyByte = 0;
    key.screenFormat = RKGfxPixelFormat();
    if (session)
        session->GetScreenFormat(key.screenFormat);
    key.imageOption = request.imageOption;
    key.targetRect = request.targetRect;
    if (request.transparencyMode == PLXImageRequest::TransparentColour) {
        key.transparentColour = request.transparentColour;
        key.transparencyByte = request.transparencyByte;
    } else if (request.transparencyMode == PLXImageRequest::TransparentIndex) {
        key.transparentColour = 0x01000000u + request.transparentIndex;
        key.transparencyByte = 0;
    }
    return key;
}

PLXImageManager::Entry* PLXImageManager::Find(const PLXImageKey& key)
{
    for (Entry* e : m_cache[key.GetHashKey() % kBuckets])
        if (e->key == key)
            return e;
    return nullptr;
}

PLXGfxImage* PLXImageManager::CreateImage(const PLXImageKey& key, IRKGfxSession* session)
{
    PLXImageKind kind;
    PLXImageKindArguments arguments;
    if (!KindOf(key.identifier, kind, arguments.metaFileMode))
        return nullptr;
    PLXImageKindConstructor make = PLXImageManagerParts::g_kinds[size_t(kind)].load();
    if (!make)
        return nullptr;
    arguments.key = &key;
    arguments.session = session;
    arguments.module = m_resourceModule;
    return make(arguments);
}

PLXImageManager::Entry* PLXImageManager::FindOrCreate(const PLXImageKey& key, IRKGfxSession* session)
{
    if (Entry* e = Find(key))
        return e;
    PLXGfxImage* image = CreateImage(key, session);
    if (!image)
        return nullptr;
    auto* e = new Entry;
    e->key = key;
    image->CreateDrawable(e->gfxImage);
    e->image = image; // the constructor's reference
    m_cache[key.GetHashKey() % kBuckets].push_back(e);
    ++m_count;
    return e;
}

bool PLXImageManager::VisitImage(PLXImageVisitor& visitor, const PLXResourceIdentifier& identifier,
                                 const PLXImageRequest& request, IRKGfxSession* session)
{
    Entry* e = FindOrCreate(MakeKey(identifier, request, session), session);
    if (!e)
        return false;
    visitor.Visit(e->gfxImage.Get());
    return true;
}

RKInterfacePtr<IRKGfxImage> PLXImageManager::GetImage(const PLXResourceIdentifier& identifier,
                                                      const PLXImageRequest& request, IRKGfxSession* session)
{
    Entry* e = FindOrCreate(MakeKey(identifier, request, session), session);
    return e ? e->gfxImage : RKInterfacePtr<IRKGfxImage>();
}

bool PLXImageManager::PreloadImage(const PLXResourceIdentifier& identifier, const PLXImageRequest& request,
                                   IRKGfxSession* session)
{
    Entry* e = FindOrCreate(MakeKey(identifier, request, session), session);
    if (!e || !e->gfxImage)
        return false;
    e->gfxImage->AddUser();
    e->gfxImage->Load();
    return true;
}

void PLXImageManager::UnloadImage(const PLXResourceIdentifier& identifier, const PLXImageRequest& request,
                                  IRKGfxSession* session)
{
    Entry* e = Find(MakeKey(identifier, request, session));
    if (!e || !e->gfxImage)
        return;
    e->gfxImage->Unload();
    e->gfxImage->RemoveUser();
}

void PLXImageManager::ReloadImage(const PLXResourceIdentifier& identifier)
{
    Entry* found = nullptr;
    for (Bucket& bucket : m_cache) {
        for (Entry* e : bucket)
            if (e->key.identifier.IsFileName() && e->key.identifier == identifier) {
                found = e;
                break;
            }
        if (found)
            break;
    }
    if (!found)
        return;
    RKString path = found->key.identifier.GetResolvedName();
    struct stat st;
    if (path.IsEmpty() || stat(path.GetText(), &st) != 0)
        return;
    found->image->Reload();
    found->image->AttachDrawable(found->gfxImage.Get());
    if (found->gfxImage)
        found->gfxImage->Reload();
    if (PLXApp* app = PLXApp::GetCurrent())
        app->RefreshAllViews();
}

bool PLXImageManager::At(int32_t index, uint32_t& bucket, Bucket::iterator& where)
{
    if (index < 0 || index >= m_count)
        return false;
    for (bucket = 0; bucket < kBuckets; ++bucket) {
        int32_t size = int32_t(m_cache[bucket].size());
        if (index < size)
            break;
        index -= size;
    }
    Bucket& b = m_cache[bucket];
    int32_t size = int32_t(b.size());
    // The shorter way along the bucket.
    if (index <= size / 2) {
        where = b.begin();
        std::advance(where, index);
    } else {
        where = b.end();
        std::advance(where, -(size - index));
    }
    return true;
}

void PLXImageManager::TrimOne()
{
    if (m_count == 0)
        return;
    uint32_t bucket = 0;
    Bucket::iterator where;
    if (!At(m_sweepIndex, bucket, where)) {
        m_sweepIndex = 0;
        At(0, bucket, where);
    }
    ++m_sweepIndex;
    Entry* e = *where;
    if (!e->gfxImage || e->gfxImage->HasUsers())
        return;
    e->gfxImage->Close();
    e->gfxImage.Release();
    m_cache[bucket].erase(where);
    --m_count;
    delete e;
}
