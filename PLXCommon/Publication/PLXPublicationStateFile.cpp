#include "PLXCommon/Publication/PLXPublicationStateFile.h"

#include <cmath>
#include <cstring>

#include "PLXCommon/Actions/PLXPlayerGotoPageAction.h"
#include "PLXCommon/Files/PLXFileAccess.h"
#include "PLXCommon/Files/PLXTempFileName.h"
#include "PLXCommon/Player/PLXPlayer.h"
#include "PLXCommon/Publication/PLXPage.h"
#include "PLXCommon/Publication/PLXPageInstance.h"
#include "PLXCommon/Publication/PLXPageProperties.h"
#include "PLXCommon/Publication/PLXPublication.h"
#include "PLXCommon/Publication/PLXVariablesUsedList.h"
#include "PLXCommon/View/IPLXRunViewManager.h"
#include "PLXCommon/View/PLXView.h"
#include "rklib2/RKFile2/RKCompiledFile.h"
#include "rklib2/RKFile2/RKFileBytes.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKWin32File.h"

namespace PLXPublicationStateFileImpl {

void Write32(RKFolderFile& f, uint32_t v)
{
    uint8_t b[4];
    RKFileBytes::Put32(b, v);
    f.Write(b, 4);
}

uint32_t Read32(RKFolderFile& f)
{
    uint8_t b[4];
    f.Read(b, 4);
    return RKFileBytes::Get32(b);
}

void WriteCode(RKFolderFile& f, const PLXObjectCode& c)
{
    uint8_t b[8];
    RKFileBytes::Put32(b, c.GetWord0());
    RKFileBytes::Put32(b + 4, c.GetWord1());
    f.Write(b, 8);
}

PLXObjectCode CodeOf(const uint8_t b[8])
{
    return PLXObjectCode::FromWords(RKFileBytes::Get32(b), RKFileBytes::Get32(b + 4));
}

bool Stored(const RKScriptValue& v)
{
    const int32_t kind = v.GetKind();
    return kind == RKScriptKindBoolean || kind == RKScriptKindNumber || kind == RKScriptKindString;
}

RKInterfacePtr<RKCompiledFile> MakeContainer(const char* path)
{
    RKInterfacePtr<IRKFile> file;
    file.Attach(static_cast<IRKFile*>(new RKWin32File(path)));
    RKInterfacePtr<RKCompiledFile> container;
    container.Attach(new RKCompiledFile(file.Get(), PLXPublicationStateFile::kVersion, RKFileSignature("STAT")));
    container->SetCompression(6, false);
    return container;
}

} // namespace PLXPublicationStateFileImpl

PLXPublicationStateFile::PLXPublicationStateFile() = default;

PLXPublicationStateFile::~PLXPublicationStateFile()
{
    // An unfinished write is discarded: the working file goes with its name.
    if (m_container && m_container->IsOpen())
        m_container->Close();
}

bool PLXPublicationStateFile::Open(const char* path, bool writing)
{
    if (m_container)
        Close();
    m_path = path ? path : "";
    m_writing = writing;
    if (m_path.GetLength() == 0)
        return false;
    if (writing) {
        // A script names the file: it is written only where the publication
        // may write, at the checked path.
        std::string native;
        PLXPlayer* player = PLXPlayer::GetCurrentPlayer();
        if (!PLXFileAccess::MayWrite(m_path.GetText(), player ? player->GetReaderWindow() : 0, &native))
            return false;
        m_path = native.c_str();
        m_working = std::make_unique<PLXTempFileName>("PSF");
        if (!m_working->IsValid()) {
            m_working.reset();
            return false;
        }
    }
    RKInterfacePtr<RKCompiledFile> container =
        PLXPublicationStateFileImpl::MakeContainer(writing ? m_working->GetPath() : m_path.GetText());
    bool opened = false;
    try {
        opened = writing ? container->Open(true, true) : container->Open(false, false);
    } catch (const RKFileException&) {
        opened = false;
    }
    if (!opened) {
        m_working.reset();
        return false;
    }
    m_container = container;
    return true;
}

bool PLXPublicationStateFile::Close()
{
    if (!m_container)
        return true;
    bool ok = true;
    try {
        m_container->Close();
    } catch (const RKFileException&) {
        ok = false;
    }
    if (m_writing)
        ok = ok && m_working && m_container->Commit(m_path.GetText(), m_working->GetPath(), nullptr, nullptr);
    m_container = RKInterfacePtr<RKCompiledFile>();
    m_working.reset(); // the working file is removed
    return ok;
}

void PLXPublicationStateFile::Pages(PLXPublication* publication, std::vector<PLXPage*>& pages)
{
    pages.clear();
    PLXObjectCode code = publication->GetFirstPageCode(false);
    PLXPage* page = nullptr;
    if (!publication->FindPage(code, page))
        return;
    while (page) {
        pages.push_back(page);
        PLXPage* next = nullptr;
        if (!publication->FindNextPage(page->GetObjectCode(), next, false) || next == page)
            break;
        page = next;
    }
}

void PLXPublicationStateFile::TakeSnapshot(PLXPublication* publication)
{
    m_snapshot.clear();
    if (!publication)
        return;
    PLXStateVariableList own;
    // The scope's own properties: its variables. The prototype's are its
    // methods, objects that are never stored.
    PLXScriptGlobalObject* scope = publication;
    RKScriptPropertyTable& table = scope->GetPropertyTable();
    for (RKScriptPropertyTable::Entry* e = table.First(); e; e = table.Next(e))
        if (e->value && PLXPublicationStateFileImpl::Stored(*e->value))
            own.push_back({e->name, *e->value});
    m_snapshot.push_back(std::move(own));
    std::vector<PLXPage*> pages;
    Pages(publication, pages);
    for (PLXPage* page : pages) {
        PLXStateVariableList kept;
        PLXPageProperties* props = page->GetPageProperties();
        if (props && props->variables)
            for (const PLXVariablesUsedList::Entry& e : props->variables->GetEntries()) {
                if (!e.retain)
                    continue;
                // The page's current value of a kept variable; its stored
                // initial value when the page scope has none yet.
                PLXScriptGlobalObject* scope = page;
                RKString name(e.name.GetText());
                RKScriptValue value = e.value;
                if (scope->HasProperty(name))
                    value = *scope->Get(name);
                kept.push_back({name, value});
            }
        m_snapshot.push_back(std::move(kept));
    }
}

void PLXPublicationStateFile::WriteBlock(RKFolderFile& file, const PLXStateVariableList& list)
{
    using namespace PLXPublicationStateFileImpl;
    uint32_t count = 0;
    for (const PLXStateVariable& v : list)
        count += Stored(v.value) ? 1 : 0;
    Write32(file, count);
    for (const PLXStateVariable& v : list) {
        if (!Stored(v.value))
            continue;
        file.WriteString(v.name);
        Write32(file, uint32_t(v.value.GetAttributes()));
        const int32_t kind = v.value.GetKind();
        Write32(file, uint32_t(kind));
        if (kind == RKScriptKindBoolean) {
            const uint8_t b = v.value.GetBoolean() ? 1 : 0;
            file.Write(&b, 1);
        } else if (kind == RKScriptKindNumber) {
            const double d = v.value.GetNumber();
            uint64_t bits;
            std::memcpy(&bits, &d, 8);
            Write32(file, uint32_t(bits));
            Write32(file, uint32_t(bits >> 32));
        } else {
            file.WriteString(RKString(v.value.GetStringBuffer(), v.value.GetStringLength()));
        }
    }
}

bool PLXPublicationStateFile::Write(PLXPublication* publication)
{
    using namespace PLXPublicationStateFileImpl;
    if (!m_container || !m_writing || !publication)
        return false;
    if (m_snapshot.empty())
        TakeSnapshot(publication);
    RKCompiledFile& c = *m_container.Get();
    try {
        uint8_t key[4];
        RKFileBytes::Put32(key, kFolder);
        c.OpenFolder(key, 4, true, false, false);
        uint8_t guid[16];
        publication->GetGuid(guid);
        c.Write(guid, 16);

        // The views: the page each run view shows.
        c.OpenFolder("Views", 5, true, false, false);
        std::vector<PLXObjectCode> shown;
        PLXPlayer* player = PLXPlayer::GetCurrentPlayer();
        if (IPLXRunViewManager* views = player ? player->GetRunViewManager() : nullptr)
            for (int32_t i = 0; i < views->GetViewCount(); ++i) {
                PLXView* view = views->GetViewAt(i);
                PLXPageInstance* instance = view ? view->GetPageInstance() : nullptr;
                shown.push_back(instance ? instance->GetPageCode() : PLXObjectCode::Zero());
            }
        Write32(c, uint32_t(shown.size()));
        for (const PLXObjectCode& code : shown)
            WriteCode(c, code);
        c.CloseFolder();

        c.OpenFolder("Publication", 11, true, false, false);
        WriteBlock(c, m_snapshot[0]);
        c.CloseFolder();

        c.OpenFolder("Pages", 5, true, false, false);
        std::vector<PLXPage*> pages;
        Pages(publication, pages);
        for (size_t i = 0; i < pages.size(); ++i) {
            uint8_t code[8];
            RKFileBytes::Put32(code, pages[i]->GetObjectCode().GetWord0());
            RKFileBytes::Put32(code + 4, pages[i]->GetObjectCode().GetWord1());
            c.OpenFolder(code, 8, true, false, false);
            // A page added since the snapshot has no list: an empty block.
            WriteBlock(c, i + 1 < m_snapshot.size() ? m_snapshot[i + 1] : PLXStateVariableList());
            c.CloseFolder();
        }
        c.CloseFolder();
        c.CloseFolder();
    } catch (const RKFileException&) {
        return false;
    }
    return !c.HasWriteFailed();
}

uint32_t PLXPublicationStateFile::StartTimeFor(uint32_t now, double seconds)
{
    int64_t whole = 0;
    if (std::isfinite(seconds))
        whole = seconds >= 9.0e15 ? int64_t(9.0e15) : seconds <= -9.0e15 ? int64_t(-9.0e15) : int64_t(seconds);
    // Both wrap as the 32-bit millisecond clock does.
    return uint32_t(uint64_t(now) - uint64_t(whole) * 1000u);
}

void PLXPublicationStateFile::ReadBlock(RKFolderFile& file, PLXScriptGlobalObject* scope, PLXPublication* publication)
{
    using namespace PLXPublicationStateFileImpl;
    try {
        const uint32_t count = PLXPublicationStateFileImpl::Read32(file);
        for (uint32_t i = 0; i < count; ++i) {
            RKString name;
            file.ReadString(name);
            const uint32_t attributes = PLXPublicationStateFileImpl::Read32(file);
            const uint32_t kind = PLXPublicationStateFileImpl::Read32(file);
            RKScriptValue value;
            if (kind == RKScriptKindBoolean) {
                uint8_t b = 0;
                file.Read(&b, 1);
                value.SetBoolean(b != 0);
            } else if (kind == RKScriptKindNumber) {
                uint8_t b[8];
                file.Read(b, 8);
                const uint64_t bits = uint64_t(RKFileBytes::Get32(b)) | uint64_t(RKFileBytes::Get32(b + 4)) << 32;
                double d;
                std::memcpy(&d, &bits, 8);
                value.SetNumber(d);
            } else if (kind == RKScriptKindString) {
                RKString text;
                file.ReadString(text);
                value.SetString(text.GetText(), text.GetLength());
            }
            value.SetAttributes(int32_t(attributes));
            scope->SetVariable(name, value);
            if (publication && std::strcmp(name.GetText(), "PUBLICATION_TIME") == 0) {
                PLXApp* app = PLXApp::GetCurrent();
                const uint32_t now = app ? app->GetCurrentTime() : 0;
                publication->SetStartTime(StartTimeFor(now, value.ToNumber()));
            }
        }
    } catch (const RKFileNonFatalException&) {
        // A cut block ends quietly.
    }
}

bool PLXPublicationStateFile::Read(PLXPublication* publication)
{
    using namespace PLXPublicationStateFileImpl;
    if (!m_container || m_writing || !publication)
        return false;
    RKCompiledFile& c = *m_container.Get();
    try {
        uint8_t key[4];
        RKFileBytes::Put32(key, kFolder);
        c.OpenFolder(key, 4, false, false, true);
        uint8_t stored[16], own[16];
        c.Read(stored, 16);
        publication->GetGuid(own);
        if (std::memcmp(stored, own, 16) != 0)
            return false;

        c.OpenFolder("Views", 5, false, false, true);
        uint32_t count = PLXPublicationStateFileImpl::Read32(c);
        PLXPlayer* player = PLXPlayer::GetCurrentPlayer();
        PLXApp* app = PLXApp::GetCurrent();
        if (IPLXRunViewManager* views = player ? player->GetRunViewManager() : nullptr)
            for (int32_t i = 0; i < views->GetViewCount() && count > 0; ++i, --count) {
                uint8_t code[8];
                c.Read(code, 8);
                PLXView* view = views->GetViewAt(i);
                if (!view || !app)
                    continue;
                auto* go = new PLXPlayerGotoPageAction;
                go->SetTarget(PLXObjectCode(0, 0, 1));
                go->SetActionCode(101);
                go->SetViewCode(view->GetViewCode());
                go->SetPageCode(PLXObjectCode::Zero());
                go->SetSecondCode(PLXObjectCode(0, 0, 5));
                go->SetDestination(CodeOf(code));
                app->QueueRequest(go); // the queue takes the reference
            }
        c.CloseFolder();

        c.OpenFolder("Publication", 11, false, false, true);
        ReadBlock(c, publication, publication);
        c.CloseFolder();

        c.OpenFolder("Pages", 5, false, false, false);
        uint8_t code[8];
        for (bool more = c.FindFirstKey(code, 8); more; more = c.FindNextKey(code, 8)) {
            c.OpenFolder(code, 8, false, false, true);
            PLXPage* page = nullptr;
            if (publication->FindPage(CodeOf(code), page) && page)
                ReadBlock(c, page, nullptr);
            c.CloseFolder();
        }
        c.CloseFolder();
        c.CloseFolder();
    } catch (const RKFileException&) {
        return false;
    }
    return true;
}
