#include "platform/RKSysFileFind.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "platform/RKSysCodePage.h"
#include "platform/RKSysError.h"

namespace {

std::string Fold(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(RKSysCharUpper(static_cast<unsigned char>(c)));
    return out;
}

class Matcher {
public:
    Matcher(const std::string& pattern, const std::string& name)
        : m_p(pattern), m_n(name), m_memo((pattern.size() + 1) * (name.size() + 1), -1)
    {
    }

    bool Match(size_t i, size_t j)
    {
        int8_t& memo = m_memo[i * (m_n.size() + 1) + j];
        if (memo < 0)
            memo = Compute(i, j) ? 1 : 0;
        return memo == 1;
    }

private:
    bool Compute(size_t i, size_t j)
    {
        if (i == m_p.size())
            return j == m_n.size();
        bool atEnd = j == m_n.size();
        switch (m_p[i]) {
        case '*':
            return Match(i + 1, j) || (!atEnd && Match(i, j + 1));
        case '?':
            // One character, or none at the end of the name or before a dot.
            if (!atEnd && Match(i + 1, j + 1))
                return true;
            return (atEnd || m_n[j] == '.') && Match(i + 1, j);
        case '.':
            // A final ".*" also matches a name that has no more characters.
            if (atEnd && i + 2 == m_p.size() && m_p[i + 1] == '*')
                return true;
            return !atEnd && m_n[j] == '.' && Match(i + 1, j + 1);
        default:
            return !atEnd && m_n[j] == m_p[i] && Match(i + 1, j + 1);
        }
    }

    const std::string& m_p;
    const std::string& m_n;
    std::vector<int8_t> m_memo;
};

// The usual shapes of a pattern need no table: "*" matches every name, a
// star and plain characters a name ending with them, a star, plain
// characters and a star a name holding them (unless they end in a dot, which
// the final ".*" rule treats apart). False when the pattern has another shape.
bool MatchPlainShape(const std::string& pattern, const std::string& name, bool& match)
{
    if (pattern.empty() || pattern[0] != '*' || pattern.find('?') != std::string::npos)
        return false;
    const size_t star = pattern.find('*', 1);
    if (star == std::string::npos) {
        const std::string_view tail = std::string_view(pattern).substr(1);
        match = name.size() >= tail.size() && std::string_view(name).substr(name.size() - tail.size()) == tail;
        return true;
    }
    if (star != pattern.size() - 1 || pattern[star - 1] == '.')
        return false;
    match = name.find(std::string_view(pattern).substr(1, star - 1)) != std::string::npos;
    return true;
}

bool MatchFolded(std::string pattern, const std::string& name, bool byTable = false)
{
    // A final "." asks for names without an extension ("*.", "README.").
    if (pattern.size() > 1 && pattern.back() == '.' && pattern[pattern.size() - 2] != '.') {
        pattern.pop_back();
        if (pattern.find('.') == std::string::npos && name.find('.') != std::string::npos)
            return false;
    }
    bool match = false;
    if (!byTable && MatchPlainShape(pattern, name, match))
        return match;
    Matcher m(pattern, name);
    return m.Match(0, 0);
}

void FillFromInfo(RKSysFindData& data, const RKSysFileInfo& info)
{
    data.attributes = info.attributes;
    data.size = info.size;
    data.creationTime = info.creationTime;
    data.lastAccessTime = info.lastAccessTime;
    data.lastWriteTime = info.lastWriteTime;
}

} // namespace

bool RKSysMatchFileName(std::string_view pattern, std::string_view name)
{
    return MatchFolded(Fold(pattern), Fold(name));
}

bool RKSysMatchFileNameByTable(std::string_view pattern, std::string_view name)
{
    return MatchFolded(Fold(pattern), Fold(name), true);
}

bool RKSysFileFind::First(RKSysPathArg pattern, RKSysFindData& data, bool withDotEntries)
{
    Close();
    if (pattern.IsNull())
        return RKSysFail(EINVAL);
    std::string_view text = pattern.View();
    if (text.find('\0') != std::string_view::npos)
        return RKSysFail(EINVAL);

    std::string folder;
    std::string_view namePattern;
    size_t cut = text.find_last_of("\\/");
    if (cut != std::string_view::npos) {
        folder = std::string(text.substr(0, cut + 1));
        namePattern = text.substr(cut + 1);
    } else if (text.size() >= 2 && text[1] == ':') {
        folder = std::string(text.substr(0, 2));
        namePattern = text.substr(2);
    } else {
        folder = ".";
        namePattern = text;
    }
    if (namePattern.empty())
        return RKSysFail(ENOENT);

    std::string native;
    if (!RKSysResolvePath(folder, native))
        return false;
    DIR* dir = opendir(native.c_str());
    if (!dir)
        return RKSysFail(errno == ENOTDIR ? ENOENT : errno);

    std::string folded = Fold(namePattern);
    std::string prefix = native == "/" ? native : native + "/";
    std::vector<std::pair<std::string, RKSysFindData>> found;
    std::vector<RKSysFindData> dots;
    while (dirent* e = readdir(dir)) {
        std::string_view raw(e->d_name);
        bool dot = raw == "." || raw == "..";
        if (dot && (!withDotEntries || native == "/"))
            continue;
        RKSysFindData entry;
        entry.name = RKSysNativeToAnsi(raw);
        std::string key = Fold(entry.name);
        if (!MatchFolded(folded, key))
            continue;
        // Where the listing tells a file from a folder, a search for names
        // asks nothing more of the file system.
        if (m_namesOnly && (e->d_type == DT_REG || e->d_type == DT_DIR)) {
            entry.attributes = e->d_type == DT_DIR ? RK_FILE_ATTRIBUTE_DIRECTORY : RK_FILE_ATTRIBUTE_ARCHIVE;
            if (raw[0] == '.' && !dot)
                entry.attributes |= RK_FILE_ATTRIBUTE_HIDDEN;
            if (dot)
                dots.push_back(std::move(entry));
            else
                found.emplace_back(std::move(key), std::move(entry));
            continue;
        }
        std::string path = prefix + std::string(raw);
        RKSysFileInfo info;
        if (RKSysGetNativeFileInfo(path.c_str(), info)) {
            FillFromInfo(entry, info);
        } else {
            struct stat st;
            if (lstat(path.c_str(), &st) != 0)
                continue; // gone meanwhile
            // A dangling symbolic link is listed as what it is.
            entry.attributes = RK_FILE_ATTRIBUTE_REPARSE_POINT | RK_FILE_ATTRIBUTE_ARCHIVE;
            entry.lastWriteTime = RKSysUnixTimeToFileTime(st.st_mtim.tv_sec, static_cast<uint32_t>(st.st_mtim.tv_nsec));
            entry.lastAccessTime = entry.lastWriteTime;
            entry.creationTime = entry.lastWriteTime;
        }
        if (dot)
            dots.push_back(std::move(entry));
        else
            found.emplace_back(std::move(key), std::move(entry));
    }
    closedir(dir);

    std::sort(dots.begin(), dots.end(), [](const RKSysFindData& a, const RKSysFindData& b) { return a.name < b.name; });
    // The places are sorted, not the entries: each entry moves once.
    std::vector<uint32_t> order(found.size());
    for (uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&found](uint32_t x, uint32_t y) {
        const auto& a = found[x];
        const auto& b = found[y];
        const int c = a.first.compare(b.first);
        return c != 0 ? c < 0 : a.second.name < b.second.name;
    });
    m_entries = std::move(dots);
    m_entries.reserve(m_entries.size() + found.size());
    for (uint32_t i : order)
        m_entries.push_back(std::move(found[i].second));
    if (m_entries.empty())
        return RKSysFail(ENOENT);
    m_next = 0;
    return Next(data);
}

bool RKSysFileFind::Next(RKSysFindData& data)
{
    if (m_next >= m_entries.size())
        return RKSysFail(ENOENT);
    // Each entry is handed out once.
    data = std::move(m_entries[m_next++]);
    return true;
}

void RKSysFileFind::Close()
{
    m_entries.clear();
    m_next = 0;
}
