#include "rklib2/RKUtil2/RKUrlParts.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

template <size_t N>
void Store(char (&field)[N], const char* text, size_t length)
{
    length = std::min(length, N - 1);
    std::memcpy(field, text, length);
    field[length] = '\0';
}

template <size_t N>
void Store(char (&field)[N], const std::string& text)
{
    Store(field, text.data(), text.size());
}

bool HasPrefix(const char* text, const char* prefix)
{
    return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

} // namespace

RKUrlParts::RKUrlParts()
{
    Clear();
}

void RKUrlParts::Clear()
{
    scheme[0] = host[0] = drive[0] = directory[0] = fileName[0] = extension[0] = '\0';
    kind = RK_URL_FILE;
}

void RKUrlParts::SplitPath(const char* path)
{
    const char* p = path;
    if (p[0] && p[1] == ':') {
        Store(drive, p, 2);
        p += 2;
    }
    const char* lastSeparator = nullptr;
    for (const char* q = p; *q; ++q)
        if (*q == '\\' || *q == '/')
            lastSeparator = q;
    const char* name = p;
    if (lastSeparator) {
        Store(directory, p, static_cast<size_t>(lastSeparator + 1 - p));
        name = lastSeparator + 1;
    }
    const char* dot = std::strrchr(name, '.');
    if (dot) {
        Store(fileName, name, static_cast<size_t>(dot - name));
        Store(extension, dot, std::strlen(dot));
    } else {
        Store(fileName, name, std::strlen(name));
    }
}

void RKUrlParts::Split(const char* text)
{
    Clear();
    if (!text || !*text)
        return;

    if (HasPrefix(text, "file://")) {
        Store(scheme, "file://", 7);
        std::string rest(text + 7);
        std::replace(rest.begin(), rest.end(), '/', '\\');
        if (size_t bar = rest.find('|'); bar != std::string::npos)
            rest[bar] = ':';
        if (rest.compare(0, 2, "\\\\") == 0) {
            SplitPath(rest.c_str()); // a network path, whole
        } else if (!rest.empty() && rest[0] == '\\') {
            SplitPath(rest.c_str() + 1);
        } else {
            SplitPath(rest.c_str());
            if (!directory[0])
                Store(directory, "\\", 1);
        }
        kind = RK_URL_FILE;
        return;
    }

    const char* webSchemes[] = {"http://", "https://", "ftp://"};
    for (const char* s : webSchemes) {
        if (!HasPrefix(text, s))
            continue;
        size_t schemeLength = std::strlen(s);
        Store(scheme, s, schemeLength);
        std::string rest(text + schemeLength, std::min<size_t>(std::strlen(text + schemeLength), 1024));
        size_t end = rest.find_first_of("/\\#?");
        std::string hostPart = rest.substr(0, end);
        if (!hostPart.empty())
            Store(host, hostPart + "/");
        std::string path = end == std::string::npos ? std::string() : rest.substr(end + 1);
        SplitPath(path.c_str());
        kind = s[0] == 'f' ? RK_URL_FTP : RK_URL_WEB;
        return;
    }

    if (HasPrefix(text, "about:")) {
        Store(scheme, "about:", 6);
        Store(host, text + 6, std::strlen(text + 6));
        kind = RK_URL_ABOUT;
        return;
    }

    Store(scheme, "file://", 7);
    SplitPath(text);
    kind = RK_URL_FILE;
}
