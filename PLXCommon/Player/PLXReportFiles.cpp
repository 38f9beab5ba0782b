#include "PLXCommon/Player/PLXReportFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "PLXCommon/Files/PLXFileAccess.h"
#include "rklib2/RKUtil2/RKSplitPath.h"

RKString PLXReportFiles::BuildName(const char* name)
{
    RKSplitPath split;
    if (!name || !split.Split(name))
        return RKString("");
    RKString built = split.GetFolder();
    // A bare name stays in the current folder: the root of the drive is
    // neither what the author meant nor writable here.
    const char last = built.GetLength() ? built.GetText()[built.GetLength() - 1] : '\0';
    if (last == '\0' || last == '/')
        built += split.fileName;
    else
        built.AppendPath(split.fileName);
    built += ".log";
    return built;
}

bool PLXReportFiles::SetFile(int32_t number, const char* name, bool append, const char* key, RKSysHWND owner)
{
    Close(number);
    if (!name || !*name)
        return false;
    const RKString built = BuildName(name);
    if (built.GetLength() == 0)
        return false;
    // The name comes from the publication: the file is opened only where it
    // may write, at the checked path, and never through a link.
    std::string native;
    if (!PLXFileAccess::MayWrite(built.GetText(), owner, &native))
        return false;
    for (const auto& [other, entry] : m_files)
        if (entry.name.EqualsNoCase(native.c_str()))
            return false;
    Entry entry;
    entry.name = native.c_str();
    entry.key = key ? key : "";
    entry.text = !(key && *key);
    entry.append = append;
    entry.file = std::make_unique<RKSysFile>();
    const uint32_t access = RK_GENERIC_WRITE | (append && !entry.text ? uint32_t(RK_GENERIC_READ) : 0u);
    const int flags = ((access & RK_GENERIC_READ) ? O_RDWR : O_WRONLY) | O_CREAT | (append ? 0 : O_TRUNC);
    const int fd = PLXFileAccess::OpenNoFollow(native, flags);
    if (fd < 0)
        return false;
    if (!entry.file->Attach(fd, access, RK_FILE_SHARE_READ | RK_FILE_SHARE_WRITE, native)) {
        ::close(fd);
        return false;
    }
    m_files.emplace(number, std::move(entry));
    return true;
}

void PLXReportFiles::GetFilename(int32_t number, RKString& name) const
{
    const auto it = m_files.find(number);
    name = it == m_files.end() ? RKString("") : it->second.name;
}

std::string PLXReportFiles::Scramble(const char* text, const char* key)
{
    std::string line(1, '"');
    const size_t keyLength = std::strlen(key);
    size_t j = 0;
    for (const char* p = text; *p; ++p) {
        const char c = char(*p ^ key[j]);
        line.push_back(c);
        if (c == '"')
            line.push_back('"');
        j = j + 1 < keyLength ? j + 1 : 0;
    }
    line += "\"\r\n";
    return line;
}

void PLXReportFiles::WriteString(int32_t number, const char* text)
{
    const auto it = m_files.find(number);
    if (it == m_files.end() || !text)
        return;
    Entry& e = it->second;
    std::string bytes;
    if (e.key.GetLength() < 2) {
        for (const char* p = text; *p; ++p) {
            if (*p == '\n' && e.text)
                bytes.push_back('\r');
            bytes.push_back(*p);
        }
    } else {
        bytes = Scramble(text, e.key.GetText());
    }
    if (e.append)
        e.file->Seek(0, RK_FILE_END);
    uint32_t written = 0;
    e.file->Write(bytes.data(), uint32_t(bytes.size()), &written); // as the C library's, unchecked
}

void PLXReportFiles::Close(int32_t number)
{
    if (number == -1) {
        CloseAll();
        return;
    }
    m_files.erase(number);
}

void PLXReportFiles::CloseAll()
{
    m_files.clear();
}
