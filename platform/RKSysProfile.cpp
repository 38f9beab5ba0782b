#include "platform/RKSysProfile.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/RKSysCodePage.h"
#include "platform/RKSysFileInfo.h"
#include "platform/RKSysPath.h"
#include "platform/RKSysSpecialFolder.h"
#include "platform/RKSysTempFile.h"

namespace RKSysProfileDetail {

// Bigger files read as empty: a profile is a few kilobytes.
constexpr size_t kMaxFileBytes = 16u << 20;

struct Line {
    std::string_view text; // without its line end
    bool section = false;
    std::string_view name; // the section's name, or the entry's key
    std::string_view value;
    bool entry = false;    // a line with "="
    bool comment = false;
};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (RKSysCharUpper(uint8_t(a[i])) != RKSysCharUpper(uint8_t(b[i])))
            return false;
    return true;
}

std::vector<Line> Split(std::string_view text)
{
    std::vector<Line> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view raw = text.substr(at, end - at);
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        Line line;
        line.text = raw;
        const std::string_view t = Trim(raw);
        if (!t.empty() && t.front() == '[') {
            const size_t close = t.find(']');
            line.section = true;
            line.name = Trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
        } else if (!t.empty() && t.front() == ';') {
            line.comment = true;
        } else if (!t.empty()) {
            const size_t eq = t.find('=');
            line.entry = eq != std::string_view::npos;
            line.name = Trim(t.substr(0, eq));
            if (line.entry)
                line.value = Trim(t.substr(eq + 1));
        }
        lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

// The lines of a section: [first, last) after its header; first is npos
// when the section is missing.
struct Range {
    size_t header = std::string_view::npos, first = 0, last = 0;
};

Range FindSection(const std::vector<Line>& lines, std::string_view name)
{
    Range r;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].section || !SameName(lines[i].name, name))
            continue;
        r.header = i;
        r.first = i + 1;
        r.last = r.first;
        while (r.last < lines.size() && !lines[r.last].section)
            ++r.last;
        return r;
    }
    return r;
}

std::string_view Unquote(std::string_view v)
{
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

uint32_t CopyText(std::string_view text, char* buffer, uint32_t size)
{
    // A zero byte in the file ends the text, as it ends every C caller's.
    text = text.substr(0, text.find('\0'));
    if (!buffer || size == 0)
        return 0;
    const size_t n = text.size() < size - 1 ? text.size() : size - 1;
    if (n > 0)
        std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return uint32_t(n);
}

// Zero-ended items and a final zero; a cut list keeps both zeros and
// answers size - 2.
uint32_t CopyList(const std::vector<std::string_view>& items, char* buffer, uint32_t size)
{
    if (!buffer || size == 0)
        return 0;
    if (size == 1) {
        buffer[0] = 0;
        return 0;
    }
    size_t at = 0;
    for (std::string_view item : items) {
        if (at + item.size() + 1 > size - 1) {
            // The list may already fill all but its final zero.
            const size_t room = at < size - 2 ? size - 2 - at : 0;
            if (room > 0)
                std::memcpy(buffer + at, item.data(), room);
            buffer[size - 2] = 0;
            buffer[size - 1] = 0;
            return size - 2;
        }
        if (!item.empty())
            std::memcpy(buffer + at, item.data(), item.size());
        at += item.size();
        buffer[at++] = 0;
    }
    buffer[at] = 0;
    if (at == 0 && size > 1)
        buffer[1] = 0;
    return uint32_t(at);
}

bool FilePath(const char* file, std::string& native)
{
    if (!file || !*file)
        return false;
    std::string name(file);
    if (name.find('\\') == std::string::npos && name.find('/') == std::string::npos) {
        std::string folder;
        if (!RKSysGetSpecialFolder(RKSysSpecialFolder::Windows, folder, true))
            return false;
        name = folder + "/" + name;
    }
    return RKSysResolvePath(name.c_str(), native);
}

// False when the file exists but cannot be read; a missing file is empty.
bool ReadText(const std::string& native, std::string& text, bool& exists)
{
    text.clear();
    exists = false;
    std::ifstream in(native, std::ios::binary);
    if (!in) {
        RKSysFileInfo info;
        return !RKSysGetNativeFileInfo(native.c_str(), info);
    }
    exists = true;
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    if (length < 0 || size_t(length) > kMaxFileBytes)
        return length >= 0;
    in.seekg(0);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace RKSysProfileDetail

std::string RKSysProfileFilePath(const char* file)
{
    std::string native;
    return RKSysProfileDetail::FilePath(file, native) ? native : std::string();
}

uint32_t RKSysProfileGetString(std::string_view text, const char* section, const char* key, const char* def,
                               char* buffer, uint32_t size)
{
    using namespace RKSysProfileDetail;
    const std::vector<Line> lines = Split(text);
    std::vector<std::string_view> names;
    if (!section) {
        for (const Line& l : lines)
            if (l.section)
                names.push_back(l.name);
        return CopyList(names, buffer, size);
    }
    const Range r = FindSection(lines, section);
    if (!key) {
        if (r.header != std::string_view::npos)
            for (size_t i = r.first; i < r.last; ++i)
                if (!lines[i].comment && !lines[i].name.empty())
                    names.push_back(lines[i].name);
        return CopyList(names, buffer, size);
    }
    if (r.header != std::string_view::npos)
        for (size_t i = r.first; i < r.last; ++i)
            if (!lines[i].comment && !lines[i].name.empty() && SameName(lines[i].name, Trim(key)))
                return CopyText(Unquote(lines[i].value), buffer, size);
    std::string_view fallback = def ? def : "";
    while (!fallback.empty() && IsBlank(fallback.back()))
        fallback.remove_suffix(1);
    return CopyText(fallback, buffer, size);
}

uint32_t RKSysProfileGetSection(std::string_view text, const char* section, char* buffer, uint32_t size)
{
    using namespace RKSysProfileDetail;
    if (!section)
        return CopyList({}, buffer, size);
    const std::vector<Line> lines = Split(text);
    const Range r = FindSection(lines, section);
    std::vector<std::string> entries;
    if (r.header != std::string_view::npos)
        for (size_t i = r.first; i < r.last; ++i) {
            const Line& l = lines[i];
            if (l.comment || l.name.empty())
                continue;
            std::string e(l.name);
            if (l.entry) {
                e += '=';
                e += l.value;
            }
            entries.push_back(std::move(e));
        }
    std::vector<std::string_view> views(entries.begin(), entries.end());
    return CopyList(views, buffer, size);
}

bool RKSysProfileWrite(std::string_view text, const char* section, const char* key, const char* value,
                       std::string& result)
{
    using namespace RKSysProfileDetail;
    if (!section)
        return false;
    const std::vector<Line> lines = Split(text);
    const Range r = FindSection(lines, section);
    // Lines are copied as they stand; the change replaces, removes or adds
    // whole lines only.
    std::vector<std::string> out;
    out.reserve(lines.size() + 2);
    for (const Line& l : lines)
        out.emplace_back(l.text);
    const std::string trimmedKey = key ? std::string(Trim(key)) : std::string();
    const std::string entry = key && value ? trimmedKey + "=" + value : std::string();
    if (!key) {
        if (r.header != std::string_view::npos)
            out.erase(out.begin() + std::ptrdiff_t(r.header), out.begin() + std::ptrdiff_t(r.last));
    } else if (r.header == std::string_view::npos) {
        if (value) {
            if (!out.empty() && !Trim(out.back()).empty())
                out.emplace_back();
            out.push_back("[" + std::string(section) + "]");
            out.push_back(entry);
        }
    } else {
        size_t found = std::string_view::npos;
        for (size_t i = r.first; i < r.last && found == std::string_view::npos; ++i)
            if (!lines[i].comment && !lines[i].name.empty() && SameName(lines[i].name, trimmedKey))
                found = i;
        if (found != std::string_view::npos) {
            if (value)
                out[found] = std::string(lines[found].name) + "=" + value; // the key keeps its case
            else
                out.erase(out.begin() + std::ptrdiff_t(found));
        } else if (value) {
            // After the section's last line that is not blank.
            size_t at = r.last;
            while (at > r.first && Trim(lines[at - 1].text).empty())
                --at;
            out.insert(out.begin() + std::ptrdiff_t(at), entry);
        }
    }
    result.clear();
    for (const std::string& l : out) {
        result += l;
        result += "\r\n";
    }
    return true;
}

uint32_t RKSysGetPrivateProfileString(const char* section, const char* key, const char* def, char* buffer,
                                      uint32_t size, const char* file)
{
    using namespace RKSysProfileDetail;
    std::string native, text;
    bool exists = false;
    if (FilePath(file, native))
        ReadText(native, text, exists);
    return RKSysProfileGetString(text, section, key, def, buffer, size);
}

uint32_t RKSysGetPrivateProfileSection(const char* section, char* buffer, uint32_t size, const char* file)
{
    using namespace RKSysProfileDetail;
    std::string native, text;
    bool exists = false;
    if (FilePath(file, native))
        ReadText(native, text, exists);
    return RKSysProfileGetSection(text, section, buffer, size);
}

bool RKSysWritePrivateProfileString(const char* section, const char* key, const char* value, const char* file)
{
    using namespace RKSysProfileDetail;
    std::string native, text, changed;
    bool exists = false;
    if (!section || !FilePath(file, native) || !ReadText(native, text, exists))
        return false;
    if (exists && text.empty()) {
        RKSysFileInfo info;
        if (RKSysGetNativeFileInfo(native.c_str(), info) && info.size > kMaxFileBytes)
            return false; // never replace a file too big to have been read
    }
    if (!RKSysProfileWrite(text, section, key, value, changed))
        return false;
    if (!exists && (!key || !value))
        return true; // nothing to delete in a missing file
    const std::string temp = native + ".rkini-XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back(0);
    FILE* out = nullptr;
    const int fd = mkstemp(name.data());
    if (fd >= 0)
        out = fdopen(fd, "wb");
    if (!out) {
        if (fd >= 0)
            std::remove(name.data());
        return false;
    }
    const bool written = std::fwrite(changed.data(), 1, changed.size(), out) == changed.size();
    const bool closed = std::fclose(out) == 0;
    if (!written || !closed || std::rename(name.data(), native.c_str()) != 0) {
        std::remove(name.data());
        return false;
    }
    return true;
}
