#include "PLXCommon/Publication/PLXPlayerPage.h"

#include <utility>

#include "PLXCommon/Actions/PLXCBTOwnerOptions.h"
#include "PLXCommon/Files/PLXCompiledFile.h"
#include "PLXCommon/Files/PLXCompiledFilePool.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Files/PLXRecordBytes.h"
#include "PLXCommon/Files/PLXString.h"
#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXCommon/Objects/PLXDisplayData.h"
#include "PLXCommon/Objects/PLXContainerIterator.h"
#include "PLXCommon/Objects/PLXGraphicalObject.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Publication/PLXPageCannotLoadException.h"
#include "PLXCommon/Publication/PLXPageManager.h"
#include "rklib2/RKFile2/RKFileBytes.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFolderFile.h"

namespace PLXPlayerPageRead {

PLXCompiledFilePool* g_defaultPool = nullptr;

PLXCodedObject* Make(uint32_t word0, uint32_t word1)
{
    return new PLXPlayerPage(PLXObjectCode::FromWords(word0, word1));
}
const PLXClassRegistration g_registration(0, 4, &Make);

uint32_t Read32(RKFolderFile& file)
{
    uint8_t b[4];
    file.ReadField(b, 4);
    return RKFileBytes::Get32(b);
}

PLXObjectCode ReadCode(RKFolderFile& file)
{
    uint8_t b[8];
    file.ReadField(b, 8);
    return PLXObjectCode::FromBytes(b);
}

// A field on its own: a missing one keeps its default.
template <class T>
void Optional(T& value, T fallback, RKFolderFile& file)
{
    try {
        value = T(Read32(file));
    } catch (const RKFileNonFatalException&) {
        value = fallback;
    }
}

// A handle of one part, given back when the holder goes.
class PartHandle {
public:
    PartHandle(PLXCompiledFilePool* pool, int32_t part, bool wait) : m_pool(pool), m_part(part)
    {
        m_handle = pool ? pool->Open(part, wait) : nullptr;
    }
    ~PartHandle()
    {
        if (m_handle) {
            m_pool->Release(m_handle, m_part);
            m_handle->Release();
        }
    }
    PartHandle(const PartHandle&) = delete;
    PartHandle& operator=(const PartHandle&) = delete;
    PLXCompiledFile* Get() const { return m_handle; }

private:
    PLXCompiledFilePool* m_pool;
    int32_t m_part;
    PLXCompiledFile* m_handle = nullptr;
};

} // namespace PLXPlayerPageRead

// Qualified, not a file-wide using: in unity batches that leaks into neighbours.

void PLXPlayerPage::SetDefaultPool(PLXCompiledFilePool* pool)
{
    PLXPlayerPageRead::g_defaultPool = pool;
}

PLXPlayerPage::PLXPlayerPage(const PLXObjectCode& code) : PLXPage(code)
{
    GetPropertySets().SetOwner(this);
    GetPropertySets().CreateDefaultSet();
}

PLXPlayerPage::~PLXPlayerPage()
{
    m_questions.clear();
}

PLXCompiledFilePool* PLXPlayerPage::Pool() const
{
    if (PLXApp* app = PLXApp::GetCurrent())
        if (PLXCompiledFilePool* pool = app->GetCompiledFile())
            return pool;
    return PLXPlayerPageRead::g_defaultPool;
}

void PLXPlayerPage::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 8, false, true);
    m_contentFolder = PLXPlayerPageRead::Read32(file);
    m_filePart = int32_t(PLXPlayerPageRead::Read32(file));
    m_lastFolder = PLXPlayerPageRead::Read32(file);

    auto* props = dynamic_cast<PLXPageProperties*>(PLXRecursiveObjectContainer::GetProperties());
    if (!props) {
        GetPropertySets().CreateDefaultSet();
        props = dynamic_cast<PLXPageProperties*>(PLXRecursiveObjectContainer::GetProperties());
    }
    uint8_t master = 0;
    file.ReadField(&master, 1);
    PLXObjectCode masterCode = PLXPlayerPageRead::ReadCode(file);
    if (props) {
        props->masterPage = master != 0;
        props->masterCode = masterCode;
    }
    PLXString name;
    PLXString::Read(file, name);
    SetName(name.GetText());
    // The record takes the text read (one copy a page fewer).
    if (props)
        static_cast<RKString&>(props->name) = std::move(static_cast<RKString&>(name));

    if (file.GetVersion() >= kVariablesVersion && props) {
        if (!props->variables)
            props->variables = std::make_unique<PLXVariablesUsedList>();
        // Optional: a record that ends before it keeps an empty list.
        try {
            props->variables->ReadObject(file);
        } catch (const RKFileNonFatalException&) {
        }
    }
    GetObjectIndex().Read(file);

    uint32_t inputs = 0;
    PLXPlayerPageRead::Optional(inputs, 0u, file);
    // Each record is five 32-bit fields; a count the record cannot hold is cut
    // to the records that can be there (each field may be missing on its own).
    const uint32_t left = PLXRecordBytes::Left(file);
    if (inputs > left / 4 + 1)
        inputs = left / 4 + 1;
    if (inputs > kMaxRecordedInputs)
        inputs = kMaxRecordedInputs;
    for (uint32_t i = 0; i < inputs; ++i) {
        RecordedInput r;
        PLXPlayerPageRead::Optional(r.message, 0u, file);
        PLXPlayerPageRead::Optional(r.wParam, 0u, file);
        PLXPlayerPageRead::Optional(r.lParam, 0u, file);
        PLXPlayerPageRead::Optional(r.delay, 0u, file);
        PLXPlayerPageRead::Optional(r.visit, -1, file);
        AddRecordedInput(r);
    }

    uint32_t questions = 0;
    PLXPlayerPageRead::Optional(questions, 0u, file);
    if (questions > kMaxQuestions || !PLXRecordBytes::CanHold(file, questions, 8))
        throw RKFileNonFatalException("question count larger than its record");
    m_questions.clear();
    for (uint32_t i = 0; i < questions; ++i) {
        Question q;
        q.code = PLXPlayerPageRead::ReadCode(file);
        q.options = std::make_unique<PLXCBTOwnerOptions>();
        q.options->Read(file);
        m_questions.push_back(std::move(q));
    }
}

bool PLXPlayerPage::LoadContent(PLXCompiledFilePool* pool)
{
    PLXPlayerPageRead::PartHandle handle(pool ? pool : Pool(), m_filePart, true);
    if (!handle.Get())
        return false;
    ReadContent(handle.Get()->GetFile());
    return true;
}

void PLXPlayerPage::ReadContent(RKFolderFile& file)
{
    uint8_t key[4] = {uint8_t(m_contentFolder), uint8_t(m_contentFolder >> 8), uint8_t(m_contentFolder >> 16),
                      uint8_t(m_contentFolder >> 24)};
    RKCriticalSectionLock lock(GetLock());
    PLXFolderScope scope(file);
    scope.Open(key, 4);
    GetPropertySets().Read(file, false);
    // A folder without property sets still gives the page its defaults.
    if (!PLXRecursiveObjectContainer::GetProperties())
        GetPropertySets().CreateDefaultSet();
    m_propertiesRead = true;
    DeleteChildren();
    ReadChildren(file);
    SetChildrenLoaded(true);
    RegisterDescendants();
}

PLXObjectProperties* PLXPlayerPage::GetProperties()
{
    if (!m_propertiesRead) {
        try {
            PLXPageLockManager hold(this);
        } catch (PLXPageCannotLoadException* e) {
            // The stored properties of the index stay current.
            delete e;
        }
    }
    return PLXRecursiveObjectContainer::GetProperties();
}

PLXPage::PLXPageProperties* PLXPlayerPage::GetPageProperties()
{
    return dynamic_cast<PLXPageProperties*>(GetProperties());
}

void PLXPlayerPage::AddLoadReference()
{
    RKCriticalSectionLock lock(GetLock());
    if (m_loadReferences != 0) {
        ++m_loadReferences;
        return;
    }
    PLXApp* app = PLXApp::GetCurrent();
    PLXPageManager* manager = app ? app->GetPageManager() : nullptr;
    bool loaded = false;
    if (manager) {
        loaded = manager->Load(this);
    } else {
        try {
            loaded = AreChildrenLoaded() || LoadContent();
        } catch (const RKFileNonFatalException&) {
            loaded = false;
        }
    }
    if (!loaded)
        throw new PLXPageCannotLoadException;
    m_loadReferences = 1;
}

void PLXPlayerPage::ReleaseLoadReference()
{
    RKCriticalSectionLock lock(GetLock());
    if (m_loadReferences == 0)
        return;
    if (--m_loadReferences == 0) {
        PLXApp* app = PLXApp::GetCurrent();
        if (PLXPageManager* manager = app ? app->GetPageManager() : nullptr)
            manager->Release(this);
    }
}

bool PLXPlayerPage::IsContentAvailable()
{
    PLXPlayerPageRead::PartHandle handle(Pool(), m_filePart, false);
    return handle.Get() && handle.Get()->IsFolderAvailable(m_contentFolder);
}

bool PLXPlayerPage::IsDownloaded()
{
    PLXPlayerPageRead::PartHandle handle(Pool(), m_filePart, true);
    return handle.Get() && handle.Get()->IsFolderAvailable(m_lastFolder);
}

int32_t PLXPlayerPage::GetDownloadPosition(bool& done)
{
    PLXPlayerPageRead::PartHandle handle(Pool(), m_filePart, false);
    if (!handle.Get()) {
        // A part that no longer opens (its download failed) has nothing
        // more coming.
        done = true;
        return 0;
    }
    return handle.Get()->GetDownloadState(&done);
}

uint32_t PLXPlayerPage::GetDownloadTotal()
{
    PLXPlayerPageRead::PartHandle handle(Pool(), m_filePart, false);
    return handle.Get() ? handle.Get()->GetFolderEnd(m_lastFolder) : 0;
}

void PLXPlayerPage::ResizeTo(const RKRect& rect)
{
    ScaleContentsTo(GetPageRect(), rect);
}

intptr_t PLXPlayerPage::HasQuestionFrames()
{
    return m_questions.empty() ? 0 : 1;
}

PLXObjectCode PLXPlayerPage::GetNextQuestionFrame(PLXCBTOwnerOptions& options, intptr_t& position)
{
    // Positions are 1-based indices into the list.
    intptr_t index = 1;
    for (auto it = m_questions.begin(); it != m_questions.end(); ++it, ++index) {
        if (index != position)
            continue;
        if (it->options)
            options.CopyFrom(*it->options);
        auto next = std::next(it);
        position = next == m_questions.end() ? 0 : index + 1;
        return it->code;
    }
    position = 0;
    return PLXObjectCode::Zero();
}
