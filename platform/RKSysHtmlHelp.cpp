#include "platform/RKSysHtmlHelp.h"

#include <chm_lib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "platform/RKSysWebView.h"
#include "platform/RKSysWindow.h"

namespace RKSysHtmlHelpDetail {

// Bounds on what one help file may unpack (a help file is outside input).
constexpr uint64_t kMaxFile = 64ull << 20;
constexpr uint64_t kMaxTotal = 256ull << 20;
constexpr size_t kMaxFiles = 20000;
constexpr const char* kClassName = "RKHelpWindow";

struct Closer {
    void operator()(chmFile* f) const
    {
        if (f)
            chm_close(f);
    }
};
using File = std::unique_ptr<chmFile, Closer>;

bool Retrieve(chmFile* f, const std::string& path, std::string& out, uint64_t limit = kMaxFile)
{
    chmUnitInfo info{};
    if (chm_resolve_object(f, path.c_str(), &info) != CHM_RESOLVE_SUCCESS || info.length > limit)
        return false;
    out.resize(size_t(info.length));
    if (info.length == 0)
        return true;
    const LONGINT64 got = chm_retrieve_object(f, &info, reinterpret_cast<unsigned char*>(out.data()), 0,
                                              LONGINT64(info.length));
    if (got != LONGINT64(info.length))
        return false;
    return true;
}

bool Exists(chmFile* f, const std::string& path)
{
    chmUnitInfo info{};
    return chm_resolve_object(f, path.c_str(), &info) == CHM_RESOLVE_SUCCESS;
}

uint32_t U32(const std::string& s, size_t at)
{
    if (at + 4 > s.size())
        return 0;
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
           uint32_t(uint8_t(s[at + 3])) << 24;
}

uint16_t U16(const std::string& s, size_t at)
{
    if (at + 2 > s.size())
        return 0;
    return uint16_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8);
}

std::string CString(const std::string& s, size_t at)
{
    if (at >= s.size())
        return std::string();
    const size_t end = s.find('\0', at);
    return s.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// A topic name as stored (relative, with backslashes, or even a compiler's
// absolute source path) made into an object of the file: the longest tail
// of it that the file holds.
std::string TopicIn(chmFile* f, std::string name)
{
    std::replace(name.begin(), name.end(), '\\', '/');
    if (const size_t hash = name.find('#'); hash != std::string::npos)
        name.erase(hash);
    while (!name.empty()) {
        const std::string candidate = name[0] == '/' ? name : "/" + name;
        if (Exists(f, candidate))
            return candidate;
        const size_t slash = name.find('/', 1);
        if (slash == std::string::npos)
            break;
        name = name.substr(slash + (name[0] == '/' ? 0 : 1));
        if (name.size() > 1 && name[0] == '/' && name[1] == '/')
            name.erase(0, 1);
    }
    return std::string();
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The value of an attribute in a tag's text ("" when absent).
std::string Attribute(const std::string& tag, const std::string& name)
{
    const std::string lower = Lower(tag);
    size_t at = 0;
    while ((at = lower.find(name, at)) != std::string::npos) {
        size_t p = at + name.size();
        const bool start = at == 0 || !std::isalnum(static_cast<unsigned char>(lower[at - 1]));
        while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p])))
            ++p;
        if (!start || p >= tag.size() || tag[p] != '=') {
            at += name.size();
            continue;
        }
        ++p;
        while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p])))
            ++p;
        if (p < tag.size() && (tag[p] == '"' || tag[p] == '\'')) {
            const char q = tag[p];
            const size_t end = tag.find(q, p + 1);
            return tag.substr(p + 1, end == std::string::npos ? std::string::npos : end - p - 1);
        }
        size_t end = p;
        while (end < tag.size() && !std::isspace(static_cast<unsigned char>(tag[end])) && tag[end] != '>')
            ++end;
        return tag.substr(p, end - p);
    }
    return std::string();
}

// The entries of a sitemap (index or contents): each object's Name and Local.
void ReadSitemap(chmFile* f, const std::string& text, std::vector<std::pair<std::string, std::string>>& entries)
{
    const std::string lower = Lower(text);
    size_t at = 0;
    while ((at = lower.find("<object", at)) != std::string::npos && entries.size() < 100000) {
        const size_t end = lower.find("</object", at);
        const std::string block = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        std::string name, local;
        size_t p = 0;
        const std::string lowerBlock = Lower(block);
        while ((p = lowerBlock.find("<param", p)) != std::string::npos) {
            const size_t close = block.find('>', p);
            const std::string tag = block.substr(p, close == std::string::npos ? std::string::npos : close - p);
            const std::string which = Lower(Attribute(tag, "name"));
            if (which == "name" && name.empty())
                name = Attribute(tag, "value");
            else if (which == "local" && local.empty())
                local = Attribute(tag, "value");
            p += 6;
        }
        if (!name.empty()) {
            const std::string topic = local.empty() ? std::string() : TopicIn(f, local);
            entries.emplace_back(name, topic);
        }
        if (end == std::string::npos)
            break;
        at = end + 8;
    }
}

std::string Escape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// A path of the file's as a safe relative path below the folder, or "".
std::string SafeRelative(const std::string& path)
{
    std::string out;
    size_t at = 0;
    while (at < path.size()) {
        size_t end = path.find('/', at);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(at, end - at);
        at = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == ".." || part.find('\\') != std::string::npos || part.find('\0') != std::string::npos)
            return std::string();
        out += (out.empty() ? "" : "/") + part;
    }
    return out;
}

struct Unpacked {
    std::string folder;
    bool ok = false;
};

struct Unpacker {
    chmFile* file;
    std::string folder;
    uint64_t total = 0;
    size_t count = 0;
    bool failed = false;
};

int Unpack(chmFile* f, chmUnitInfo* info, void* context)
{
    auto* u = static_cast<Unpacker*>(context);
    const std::string path = info->path;
    if (path.empty() || path[0] != '/' || path.back() == '/' || path.rfind("/#", 0) == 0 || path.rfind("/$", 0) == 0)
        return CHM_ENUMERATOR_CONTINUE;
    const std::string relative = SafeRelative(path);
    if (relative.empty())
        return CHM_ENUMERATOR_CONTINUE;
    if (++u->count > kMaxFiles || info->length > kMaxFile || (u->total += info->length) > kMaxTotal) {
        u->failed = true;
        return CHM_ENUMERATOR_SUCCESS;
    }
    std::string data;
    if (!Retrieve(f, path, data))
        return CHM_ENUMERATOR_CONTINUE;
    const std::filesystem::path target = std::filesystem::path(u->folder) / relative;
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
    std::ofstream out(target, std::ios::binary);
    out.write(data.data(), std::streamsize(data.size()));
    return CHM_ENUMERATOR_CONTINUE;
}

std::map<std::string, Unpacked>& Folders()
{
    static std::map<std::string, Unpacked> folders;
    return folders;
}

void RemoveFolders()
{
    for (auto& [path, unpacked] : Folders()) {
        std::error_code error;
        if (!unpacked.folder.empty())
            std::filesystem::remove_all(unpacked.folder, error);
    }
}

// The file's topics in a private folder (once a run).
bool UnpackOnce(chmFile* f, const std::string& key, std::string& folder, std::string& why)
{
    auto& folders = Folders();
    if (auto it = folders.find(key); it != folders.end()) {
        folder = it->second.folder;
        if (!it->second.ok)
            why = "the help file holds more than a help file may";
        return it->second.ok;
    }
    if (folders.empty())
        std::atexit(RemoveFolders);
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/rkhelp.XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) {
        why = "no folder for the help file's topics";
        return false;
    }
    Unpacker u{f, buffer.data()};
    chm_enumerate(f, CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_FILES, Unpack, &u);
    folders[key] = Unpacked{u.folder, !u.failed};
    folder = u.folder;
    if (u.failed)
        why = "the help file holds more than a help file may";
    return !u.failed;
}

// The help window: one a run, with a web view filling it.
struct Window {
    RKSysHWND hwnd = 0;
    std::unique_ptr<RKSysWebView> view;
};

Window& Help()
{
    // Kept to the end: the layer's windows are gone by the time statics go.
    static Window* window = new Window;
    return *window;
}

RKSysLRESULT Proc(RKSysHWND hwnd, uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam)
{
    Window& w = Help();
    if (hwnd == w.hwnd) {
        if (message == RK_WM_SIZE && w.view) {
            RKSysMoveWindow(w.view->GetWindow(), 0, 0, int32_t(lParam & 0xFFFF), int32_t((lParam >> 16) & 0xFFFF), true);
            return 0;
        }
        if (message == RK_WM_DESTROY) {
            w.view.reset();
            w.hwnd = 0;
            return 0;
        }
    }
    return RKSysDefWindowProc(hwnd, message, wParam, lParam);
}

std::string FileAddress(const std::string& folder, const std::string& topic)
{
    return RKSysWebView::AddressOf(folder + topic);
}

} // namespace RKSysHtmlHelpDetail

bool RKSysReadHelpFile(const std::string& path, RKSysHelpFile& help, std::string& why)
{
    using namespace RKSysHtmlHelpDetail;
    File f(chm_open(path.c_str()));
    if (!f) {
        why = "not a compiled help file: " + path;
        return false;
    }
    help = RKSysHelpFile();
    std::string system;
    if (Retrieve(f.get(), "/#SYSTEM", system)) {
        // A version, then entries of a code, a length and that many bytes.
        for (size_t at = 4; at + 4 <= system.size();) {
            const uint16_t code = U16(system, at), length = U16(system, at + 2);
            const size_t data = at + 4;
            if (data + length > system.size())
                break;
            const std::string text = CString(system.substr(data, length), 0);
            if (code == 3)
                help.title = text;
            else if (code == 2)
                help.defaultTopic = TopicIn(f.get(), text);
            else if (code == 0)
                help.contentsFile = TopicIn(f.get(), text);
            else if (code == 1)
                help.indexFile = TopicIn(f.get(), text);
            at = data + length;
        }
    }
    std::string ivb, strings;
    if (Retrieve(f.get(), "/#IVB", ivb) && Retrieve(f.get(), "/#STRINGS", strings)) {
        const size_t length = std::min<size_t>(U32(ivb, 0), ivb.size() - std::min<size_t>(ivb.size(), 4));
        for (size_t at = 4; at + 8 <= 4 + length; at += 8) {
            const uint32_t context = U32(ivb, at), offset = U32(ivb, at + 4);
            const std::string topic = TopicIn(f.get(), CString(strings, offset));
            if (!topic.empty())
                help.contexts.emplace_back(context, topic);
        }
    }
    // A sitemap the header did not name is still found by its extension.
    if (help.indexFile.empty() || help.contentsFile.empty()) {
        struct Found {
            RKSysHelpFile* help;
        } found{&help};
        chm_enumerate(
            f.get(), CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_FILES,
            [](chmFile*, chmUnitInfo* info, void* context) -> int {
                auto* h = static_cast<Found*>(context)->help;
                const std::string p = Lower(info->path);
                if (h->indexFile.empty() && p.size() > 4 && p.compare(p.size() - 4, 4, ".hhk") == 0)
                    h->indexFile = info->path;
                if (h->contentsFile.empty() && p.size() > 4 && p.compare(p.size() - 4, 4, ".hhc") == 0)
                    h->contentsFile = info->path;
                return CHM_ENUMERATOR_CONTINUE;
            },
            &found);
    }
    std::string sitemap;
    const std::string& listing = help.indexFile.empty() ? help.contentsFile : help.indexFile;
    if (!listing.empty() && Retrieve(f.get(), listing, sitemap))
        ReadSitemap(f.get(), sitemap, help.entries);
    if (help.defaultTopic.empty() && !help.entries.empty())
        help.defaultTopic = help.entries.front().second;
    return true;
}

bool RKSysUnpackHelpFile(const std::string& path, std::string& folder, std::string& why)
{
    using namespace RKSysHtmlHelpDetail;
    File f(chm_open(path.c_str()));
    if (!f) {
        why = "not a compiled help file: " + path;
        return false;
    }
    std::error_code error;
    const std::string key = std::filesystem::absolute(path, error).lexically_normal().string();
    return UnpackOnce(f.get(), key, folder, why);
}

std::string RKSysHelpTopic(const RKSysHelpFile& file, uint32_t context)
{
    for (const auto& [number, topic] : file.contexts)
        if (number == context)
            return topic;
    return std::string();
}

bool RKSysHtmlHelp(RKSysHWND owner, const std::string& path, uint32_t command, uint32_t data, std::string& why)
{
    using namespace RKSysHtmlHelpDetail;
    RKSysHelpFile help;
    if (!RKSysReadHelpFile(path, help, why))
        return false;
    std::string folder;
    if (!RKSysUnpackHelpFile(path, folder, why))
        return false;
    std::string address;
    if (command == RK_HH_HELP_CONTEXT) {
        const std::string topic = RKSysHelpTopic(help, data);
        if (topic.empty()) {
            why = "the help file maps no topic to context number " + std::to_string(data);
            return false;
        }
        address = FileAddress(folder, topic);
    } else if (command == RK_HH_DISPLAY_INDEX) {
        // The index (or the contents) as a page of links into the topics.
        std::string page = "<!DOCTYPE html><html><head><meta charset=\"windows-1252\"><title>" + Escape(help.title) +
                           "</title></head><body style=\"font:14px sans-serif\"><h3>" +
                           Escape(help.indexFile.empty() ? "Contents" : "Index") + "</h3><ul>";
        for (const auto& [name, topic] : help.entries) {
            if (topic.empty())
                page += "<li>" + Escape(name) + "</li>";
            else
                page += "<li><a href=\"" + Escape(FileAddress(folder, topic)) + "\">" + Escape(name) + "</a></li>";
        }
        page += "</ul></body></html>";
        const std::string file = folder + "/.rkhelp-index.html";
        std::ofstream out(file, std::ios::binary);
        out << page;
        out.close();
        address = RKSysWebView::AddressOf(file);
    } else {
        if (help.defaultTopic.empty()) {
            why = "the help file names no topic to show";
            return false;
        }
        address = FileAddress(folder, help.defaultTopic);
    }

    Window& w = Help();
    if (!w.hwnd) {
        RKSysWndClass wc;
        if (!RKSysGetClassInfo(kClassName, wc)) {
            wc.className = kClassName;
            wc.proc = &Proc;
            wc.background = 0xFFFFFF;
            RKSysRegisterClass(wc);
        }
        const std::string title = help.title.empty() ? std::filesystem::path(path).filename().string() : help.title;
        w.hwnd = RKSysCreateWindowEx(0, kClassName, title.c_str(), RK_WS_OVERLAPPEDWINDOW, 40, 40, 640, 480, owner, 0);
        if (!w.hwnd) {
            why = "the help window could not be made";
            return false;
        }
        RKSysRect client{0, 0, 0, 0};
        RKSysGetClientRect(w.hwnd, client);
        w.view = RKSysWebView::Create(w.hwnd, client, why);
        if (!w.view) {
            RKSysDestroyWindow(w.hwnd);
            w.hwnd = 0;
            return false;
        }
        RKSysShowWindow(w.view->GetWindow(), RK_SW_SHOWNORMAL);
        RKSysShowWindow(w.hwnd, RK_SW_SHOWNORMAL);
    }
    w.view->Navigate(address);
    return true;
}

RKSysHWND RKSysGetHelpWindow()
{
    return RKSysHtmlHelpDetail::Help().hwnd;
}

std::string RKSysGetHelpAddress()
{
    auto& w = RKSysHtmlHelpDetail::Help();
    return w.view ? w.view->GetAddress() : std::string();
}
