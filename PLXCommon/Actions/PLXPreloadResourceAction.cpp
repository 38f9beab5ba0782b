#include "PLXCommon/Actions/PLXPreloadResourceAction.h"

#include "PLXCommon/Actions/PLXActionHost.h"
#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Publication/PLXPageInstance.h"
#include "PLXCommon/Resources/PLXExternalResourceFile.h"
#include "PLXCommon/Resources/PLXImageManager.h"
#include "PLXCommon/Resources/PLXInternalResourceFile.h"
#include "PLXCommon/View/IPLXPageGraphicsSession.h"
#include "PLXCommon/View/PLXView.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFolderFile.h"
#include "rklib2/RKGfxLib2/IRKGfxSession.h"
#include "rklib2/RKUtil2/RKTrace.h"

PLXPreloadResourceAction::PLXPreloadResourceAction() : PLXActionListEntry(PLXObjectCode(3, 117, 0)) {}

PLXPreloadResourceAction::PLXPreloadResourceAction(const PLXObjectCode& code)
    : PLXActionListEntry(PLXObjectCode(code.kind, code.classId, 0))
{
}

PLXPreloadResourceAction::PLXPreloadResourceAction(const PLXPreloadResourceAction& other)
    : PLXActionListEntry(other), m_resources(other.m_resources)
{
}

void PLXPreloadResourceAction::Read(RKFolderFile& file)
{
    m_resources.clear();
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    const uint32_t count = PLXFieldReader::Or([&] { return PLXFieldReader::U32(file); }, 0u);
    for (uint32_t i = 0; i < count; ++i) {
        PLXResourceIdentifier identifier;
        try {
            identifier.Read(file);
        } catch (const RKFileNonFatalException&) {
            break;
        }
        // A missing record reads as the empty identifier: it ends the list,
        // so a lying count costs nothing.
        if (identifier.IsEmpty())
            break;
        m_resources.push_back(identifier);
    }
}

bool PLXPreloadResourceAction::Equals(PLXActionListEntry* other)
{
    auto* o = dynamic_cast<PLXPreloadResourceAction*>(other);
    return o && o->m_resources == m_resources;
}

int32_t PLXPreloadResourceAction::Attach(PLXActionHost* host)
{
    m_host = host;
    m_loaded = 0;
    return 0;
}

void PLXPreloadResourceAction::Detach(PLXActionHost* host)
{
    if (m_loaded) {
        PLXImageManager* images = nullptr;
        RKInterfacePtr<IRKGfxSession> session;
        // Without the view's session the cache cannot find the images: they
        // stay held (the mark too) until the cache trims them.
        if (GetTarget(images, session)) {
            for (const PLXResourceIdentifier& identifier : m_resources)
                images->UnloadImage(identifier, PLXImageRequest(), session.Get());
            m_loaded = 0;
        }
    }
    m_host = nullptr;
    PLXActionListEntry::Detach(host);
}

bool PLXPreloadResourceAction::IsImage(const PLXResourceIdentifier& identifier)
{
    const PLXResourceType type = identifier.GetType();
    return type.Is(PLXResourceType::Bitmap) || type.Is(PLXResourceType::Metafile) ||
           type.Is(PLXResourceType::EnhancedMetafile);
}

bool PLXPreloadResourceAction::GetTarget(PLXImageManager*& images, RKInterfacePtr<IRKGfxSession>& session)
{
    PLXApp* app = PLXApp::GetCurrent();
    images = app ? app->GetImageManager() : nullptr;
    auto* instance = m_host ? dynamic_cast<PLXPageInstance*>(m_host->GetPageInstance()) : nullptr;
    PLXView* view = instance ? instance->GetInstanceView() : nullptr;
    if (!images || !view)
        return false;
    RKInterfacePtr<IPLXPageGraphicsSession> page = view->GetGraphicsSession();
    if (page)
        session = page->GetGfxSession();
    return session.IsValid();
}

int64_t PLXPreloadResourceAction::ReadThrough(const PLXResourceIdentifier& identifier)
{
    std::unique_ptr<PLXResourceFile> file;
    if (identifier.HasResourceNumber())
        file = std::make_unique<PLXInternalResourceFile>(identifier);
    else
        file = std::make_unique<PLXExternalResourceFile>(identifier);
    if (!file->Open(false)) {
        RKTRACE("Preload file open failed!\n");
        return -1;
    }
    // One block reused for every read.
    static thread_local std::unique_ptr<uint8_t[]> block;
    if (!block)
        block = std::make_unique<uint8_t[]>(kBlock);
    int64_t total = 0;
    while (total < int64_t(kReadLimit)) {
        uint32_t got = 0;
        if (!file->Read(block.get(), kBlock, &got) || got == 0)
            break;
        total += got;
    }
    file->Close();
    return total;
}

int32_t PLXPreloadResourceAction::Execute(PLXActionNotifyCallback*, int32_t)
{
    if (m_loaded)
        return 1;
    PLXImageManager* images = nullptr;
    RKInterfacePtr<IRKGfxSession> session;
    if (!GetTarget(images, session))
        return 1;
    for (const PLXResourceIdentifier& identifier : m_resources) {
        if (IsImage(identifier)) {
            images->PreloadImage(identifier, PLXImageRequest(), session.Get());
            m_loaded = 1;
        } else {
            ReadThrough(identifier);
        }
    }
    return 1;
}
