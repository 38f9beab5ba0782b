#include "PLXCommon/Publication/PLXBookmarks.h"

#include <cstdio>
#include <cstring>

#include "PLXCommon/Actions/PLXBookmarkAction.h"
#include "PLXCommon/Actions/PLXPlayerGotoPageAction.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Publication/PLXPageInstance.h"
#include "PLXCommon/Publication/PLXPublication.h"
#include "PLXCommon/Publication/PLXPublicationProperties.h"
#include "PLXCommon/View/PLXView.h"
#include "PLXCommon/View/PLXViewContext.h"
#include "platform/RKSysAtomicFile.h"
#include "platform/RKSysEnvironment.h"
#include "platform/RKSysFolder.h"
#include "platform/RKSysLibrary.h"
#include "platform/RKSysRegistry.h"
#include "platform/RKSysSpecialFolder.h"
#include "rklib2/RKUtil2/RKList.h"
#include "rklib2/RKUtil2/RKSplitPath.h"

namespace PLXBookmarksImpl {

constexpr PLXObjectCode kNull = PLXObjectCode(-1, -1, -1);

void Put16(std::string& out, uint16_t v)
{
    out.push_back(char(v & 0xFF));
    out.push_back(char(v >> 8));
}

void Put32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
}

uint32_t Get32(const std::string& in, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uint8_t(in[at + size_t(i)]);
    return v;
}

// strtoul's rule for base 16 within the bytes given: blanks, a sign, an
// optional 0x, the digits; "end" is where it stopped (the start when nothing
// was read).
uint32_t ParseHex(const char* text, size_t length, size_t start, size_t& end)
{
    size_t i = start;
    while (i < length && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < length && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i + 1 < length && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') && i + 2 < length &&
        std::strchr("0123456789abcdefABCDEF", text[i + 2]) && text[i + 2])
        i += 2;
    uint64_t value = 0;
    const size_t digits = i;
    for (; i < length; ++i) {
        const char c = text[i];
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0)
            break;
        value = value >= (1ull << 60) ? value : value * 16 + uint64_t(d);
    }
    if (i == digits) {
        end = start;
        return 0;
    }
    end = i;
    const uint32_t v = value > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(value);
    return negative ? uint32_t(0u - v) : v;
}

// The per-user folder for the player's own files when TEMP is not set: the
// machine-wide temporary folder is shared with every other user.
RKString TemporaryFolder()
{
    std::string value;
    if (RKSysGetEnvironmentVariable("TEMP", value) && !value.empty())
        return RKString(value.c_str());
    std::string folder;
    if (RKSysGetEnvironmentVariable("XDG_STATE_HOME", value) && !value.empty() && value[0] == '/')
        folder = value;
    else if (RKSysGetEnvironmentVariable("HOME", value) && !value.empty())
        folder = value + "/.local/state";
    else
        return RKString("");
    folder += "/rkplayer";
    if (!RKSysCreateFolders(folder.c_str()))
        return RKString("");
    return RKString(folder.c_str());
}

} // namespace PLXBookmarksImpl

PLXBookmarks::PLXBookmarks() : PLXActionReceiver(kCode) {}

PLXBookmarks::~PLXBookmarks()
{
    // A publication destroyed without having been closed.
    if (m_loaded)
        Save();
}

bool PLXBookmarks::Several() const
{
    return m_publication && m_publication->AllowsBookmarkList();
}

int32_t PLXBookmarks::ReceiveAction(PLXObjectAction* action, PLXViewContext* context)
{
    auto* bookmark = dynamic_cast<PLXBookmarkAction*>(action);
    if (!bookmark)
        return 0;
    EnsureLoaded();
    const bool several = Several();
    PLXView* view = context ? context->GetRunView() : nullptr;
    PLXPageInstance* instance = view ? view->GetPageInstance() : nullptr;
    const int32_t code = bookmark->GetActionCode();
    // Adding and the dialog need the page the action came from: without a
    // run view they do nothing.
    if (!instance && (code == PLXBookmarkAction::kAdd || code == PLXBookmarkAction::kEdit))
        return 1;
    switch (code) {
    case PLXBookmarkAction::kAdd:
        AddBookmark(instance->GetPageCode());
        break;
    case PLXBookmarkAction::kEdit:
        EditInDialog(instance->GetPageCode(), bookmark->GetViewCode());
        break;
    case PLXBookmarkAction::kNext:
        several ? GotoNext() : GotoCurrent();
        break;
    case PLXBookmarkAction::kPrevious:
        several ? GotoPrevious() : GotoCurrent();
        break;
    case PLXBookmarkAction::kCurrent:
        GotoCurrent();
        break;
    case PLXBookmarkAction::kRemoveAll:
        RemoveAll();
        break;
    default:
        break;
    }
    return 1;
}

void PLXBookmarks::AddBookmark(const PLXObjectCode& page)
{
    if (!Several())
        RemoveAll();
    for (const PLXObjectCode& c : m_list)
        if (c == page)
            return;
    m_list.push_back(page);
    m_current = int32_t(m_list.size()) - 1;
}

void PLXBookmarks::RemoveAll()
{
    m_list.clear();
    m_current = -1;
}

void PLXBookmarks::EditInDialog(const PLXObjectCode& page, const PLXObjectCode& view)
{
    RKList<PLXObjectCode> copy;
    for (const PLXObjectCode& c : m_list)
        copy.AddTail(c);
    PLXApp* app = PLXApp::GetCurrent();
    if (!app || !app->ShowBookmarksDialog(copy, page, view))
        return;
    m_list.clear();
    for (auto p = copy.GetHeadPosition(); p;)
        m_list.push_back(copy.GetNext(p));
}

void PLXBookmarks::GoTo(const PLXObjectCode& page)
{
    PLXApp* app = PLXApp::GetCurrent();
    if (!app)
        return;
    auto* action = new PLXPlayerGotoPageAction;
    action->SetTarget(PLXObjectCode(0, 0, 1));
    action->SetActionCode(101);
    action->SetViewCode(PLXObjectCode::Zero());
    action->SetPageCode(PLXObjectCode::Zero());
    action->SetSecondCode(PLXObjectCode(0, 0, 5));
    action->SetDestination(page);
    app->PostRequest(action);
    action->Release();
}

void PLXBookmarks::GotoNext()
{
    if (m_current == -1 || int64_t(m_current) + 1 >= int64_t(m_list.size()))
        return;
    ++m_current;
    GoTo(m_list[size_t(m_current)]);
}

void PLXBookmarks::GotoPrevious()
{
    if (m_current == -1 || (m_current - 1 < 0 && !m_list.empty()))
        return;
    --m_current;
    GoTo(m_current >= 0 && size_t(m_current) < m_list.size() ? m_list[size_t(m_current)] : PLXBookmarksImpl::kNull);
}

void PLXBookmarks::GotoCurrent()
{
    if (m_current == -1)
        return;
    GoTo(m_current >= 0 && size_t(m_current) < m_list.size() ? m_list[size_t(m_current)] : PLXBookmarksImpl::kNull);
}

PLXObjectCode PLXBookmarks::GetFirstBookmark() const
{
    return m_list.empty() ? PLXBookmarksImpl::kNull : m_list[0];
}

PLXObjectCode PLXBookmarks::GetBookmarkPage(int32_t number) const
{
    if (number <= 0)
        return PLXBookmarksImpl::kNull;
    if (size_t(number) > m_list.size())
        return PLXObjectCode::Zero();
    return m_list[size_t(number) - 1];
}

PLXObjectCode PLXBookmarks::GetNextBookmark()
{
    if (m_list.empty())
        return PLXBookmarksImpl::kNull;
    ++m_current;
    if (m_current < 0 || size_t(m_current) >= m_list.size())
        m_current = 0;
    return m_list[size_t(m_current)];
}

void PLXBookmarks::EnsureLoaded()
{
    if (m_loaded)
        return;
    m_loaded = true;
    if (m_storage == kUnread) {
        PLXPublicationProperties* props = m_publication ? m_publication->GetPublicationProperties() : nullptr;
        m_storage = props ? int32_t(props->bookmarkStorage) : 0;
    }
    if (m_storage == kTemporaryFile || m_storage == kBesidePublication)
        ReadFile();
    else if (m_storage == kRegistry)
        ReadRegistry();
    m_current = m_list.empty() ? -1 : 0;
}

void PLXBookmarks::Save()
{
    if (m_storage == kTemporaryFile || m_storage == kBesidePublication)
        WriteFile();
    else if (m_storage == kRegistry)
        WriteRegistry();
}

// ---- the bookmark file ----

std::string PLXBookmarks::EncodeFile(const std::vector<PLXObjectCode>& list)
{
    std::string data;
    if (list.empty())
        return data;
    PLXBookmarksImpl::Put32(data, uint32_t(list.size()));
    for (const PLXObjectCode& c : list) {
        PLXBookmarksImpl::Put16(data, uint16_t(c.kind));
        PLXBookmarksImpl::Put16(data, uint16_t(c.classId));
        PLXBookmarksImpl::Put32(data, uint32_t(c.uniqueNumber));
    }
    std::string text;
    text.reserve(data.size() + data.size() / 8);
    for (char b : data) {
        if (b == '\n')
            text.push_back('\r');
        text.push_back(b);
    }
    return text;
}

std::vector<PLXObjectCode> PLXBookmarks::DecodeFile(const std::string& bytes)
{
    std::string data;
    data.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        data.push_back(bytes[i]);
    }
    std::vector<PLXObjectCode> list;
    if (data.size() < 4)
        return list;
    const int32_t count = int32_t(PLXBookmarksImpl::Get32(data, 0));
    for (int64_t i = 0; i < count; ++i) {
        const size_t at = 4 + size_t(i) * 8;
        if (at + 8 > data.size())
            break; // a cut record ends the list
        const uint32_t head = PLXBookmarksImpl::Get32(data, at);
        list.emplace_back(int16_t(head & 0xFFFF), int16_t(head >> 16), int32_t(PLXBookmarksImpl::Get32(data, at + 4)));
    }
    return list;
}

void PLXBookmarks::GetFilePaths(RKString& beside, RKString& temporary)
{
    beside = "";
    temporary = "";
    RKString source = m_publication ? m_publication->GetPath() : RKString("");
    if (source.GetLength() == 0) {
        std::string program;
        if (RKSysGetModuleFileName(program))
            source = RKString(program.c_str());
    }
    RKSplitPath split;
    if (!split.Split(source.GetText()) || !split.fileName[0])
        return;
    if (m_storage == kBesidePublication) {
        RKString folder = split.GetFolder();
        if (folder.GetLength() > 0) {
            folder.AppendPath(split.fileName);
            folder += ".bmk";
            beside = folder;
        }
    }
    RKString folder = PLXBookmarksImpl::TemporaryFolder();
    if (folder.GetLength() > 0) {
        folder.AppendPath(split.fileName);
        folder += ".bmk";
        temporary = folder;
    }
}

void PLXBookmarks::ReadFile()
{
    RKString beside, temporary;
    GetFilePaths(beside, temporary);
    std::string bytes;
    if (!(beside.GetLength() && RKSysReadFileNoFollow(beside.GetText(), bytes, kMaxFileSize)) &&
        !(temporary.GetLength() && RKSysReadFileNoFollow(temporary.GetText(), bytes, kMaxFileSize)))
        return;
    for (const PLXObjectCode& c : DecodeFile(bytes))
        m_list.push_back(c);
}

void PLXBookmarks::WriteFile()
{
    RKString beside, temporary;
    GetFilePaths(beside, temporary);
    // An empty list is stored as a count of 0, so cleared bookmarks stay
    // cleared in the next run.
    std::string bytes = EncodeFile(m_list);
    if (bytes.empty())
        bytes.assign(4, '\0');
    m_list.clear();
    if (beside.GetLength() && RKSysWriteFileAtomic(beside.GetText(), bytes.data(), bytes.size()))
        return;
    if (temporary.GetLength())
        RKSysWriteFileAtomic(temporary.GetText(), bytes.data(), bytes.size());
}

// ---- the registry ----

RKString PLXBookmarks::GetRegistryKey(const uint8_t g[16])
{
    char text[160];
    const uint32_t data1 = uint32_t(g[0]) | uint32_t(g[1]) << 8 | uint32_t(g[2]) << 16 | uint32_t(g[3]) << 24;
    const uint32_t data2 = uint32_t(g[4]) | uint32_t(g[5]) << 8;
    const uint32_t data3 = uint32_t(g[6]) | uint32_t(g[7]) << 8;
    std::snprintf(text, sizeof text,
                  "Software\\Brenvale\\Quelo Publication Data\\%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x\\Bookmarks",
                  data1, data2, data3, g[8], g[9], g[10], g[11], g[12], g[13], g[14], g[15]);
    return RKString(text);
}

std::string PLXBookmarks::EncodeValue(const PLXObjectCode& code)
{
    char text[40];
    std::snprintf(text, sizeof text, "%02x:%02x:%02x", unsigned(int32_t(code.kind)), unsigned(int32_t(code.classId)),
                  unsigned(code.uniqueNumber));
    return text;
}

bool PLXBookmarks::DecodeValue(const char* data, size_t length, PLXObjectCode& code)
{
    size_t end = 0;
    const uint32_t kind = PLXBookmarksImpl::ParseHex(data, length, 0, end);
    const uint32_t classId = PLXBookmarksImpl::ParseHex(data, length, end + 1, end);
    const uint32_t unique = PLXBookmarksImpl::ParseHex(data, length, end + 1, end);
    code = PLXObjectCode(int16_t(kind), int16_t(classId), int32_t(unique));
    return !(code == PLXObjectCode::Zero());
}

void PLXBookmarks::ReadRegistry()
{
    if (!m_publication)
        return;
    uint8_t guid[16];
    m_publication->GetGuid(guid);
    RKSysHKEY key = 0;
    if (RKSysRegOpenKeyEx(RK_HKEY_CURRENT_USER, GetRegistryKey(guid).GetText(), 0, RK_KEY_READ, &key) !=
        RK_ERROR_SUCCESS)
        return;
    for (uint32_t n = 0;; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "%u", n);
        char data[kMaxValueLength];
        uint32_t size = sizeof data;
        uint32_t type = 0;
        if (RKSysRegQueryValueEx(key, name, &type, data, &size) != RK_ERROR_SUCCESS)
            break;
        PLXObjectCode code;
        if (DecodeValue(data, size > sizeof data ? sizeof data : size, code))
            m_list.push_back(code);
    }
    RKSysRegCloseKey(key);
}

void PLXBookmarks::WriteRegistry()
{
    std::vector<PLXObjectCode> list;
    list.swap(m_list);
    if (!m_publication)
        return;
    uint8_t guid[16];
    m_publication->GetGuid(guid);
    const RKString path = GetRegistryKey(guid);
    RKSysRegDeleteTree(RK_HKEY_CURRENT_USER, path.GetText());
    RKSysRegDeleteKey(RK_HKEY_CURRENT_USER, path.GetText());
    RKSysHKEY key = 0;
    if (RKSysRegCreateKey(RK_HKEY_CURRENT_USER, path.GetText(), &key) != RK_ERROR_SUCCESS)
        return;
    for (size_t n = 0; n < list.size(); ++n) {
        char name[24];
        std::snprintf(name, sizeof name, "%zu", n);
        const std::string value = EncodeValue(list[n]);
        RKSysRegSetValueEx(key, name, RK_REG_SZ, value.data(), uint32_t(value.size()));
    }
    RKSysRegCloseKey(key);
}
