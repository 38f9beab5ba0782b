#include "player/PLXPlayerCommandLine.h"

#include <algorithm>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace PLXPlayerCommandLineImpl {

bool IsFile(const std::string& path)
{
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace PLXPlayerCommandLineImpl

void PLXPlayerCommandLine::Split(const std::vector<std::string>& arguments, std::string& path,
                                 std::vector<std::string>& options)
{
    path.clear();
    options.clear();
    if (arguments.empty())
        return;
    size_t first = 0;
    const std::string& head = arguments[0];
    if (!(head.starts_with('/') && !PLXPlayerCommandLineImpl::IsFile(head))) {
        path = head;
        first = 1;
    }
    std::string rest;
    for (size_t i = first; i < arguments.size(); ++i) {
        if (i > first)
            rest += ' ';
        rest += arguments[i];
    }
    ParseOptions(rest, options);
}

void PLXPlayerCommandLine::ParseOptions(std::string_view text, std::vector<std::string>& options)
{
    while (!text.empty() && text.front() == '/') {
        bool quoted = false;
        size_t end = 1;
        for (; end < text.size(); ++end) {
            if (text[end] == '"')
                quoted = !quoted;
            else if (text[end] == ' ' && !quoted)
                break;
        }
        options.emplace_back(text.substr(1, end - 1));
        // The option and the one separating space go; what follows must be
        // the next option's slash.
        text.remove_prefix(std::min(text.size(), end + 1));
    }
}

std::string PLXPlayerCommandLine::DefaultPublication(const std::string& programPath)
{
    std::string candidate = programPath;
    size_t slash = candidate.rfind('/');
    size_t dot = candidate.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1))
        candidate.erase(dot);
    candidate += ".plx";
    if (PLXPlayerCommandLineImpl::IsFile(candidate))
        return candidate;
    return programPath;
}

std::string PLXPlayerCommandLine::GetProgramPath()
{
    char buffer[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return std::string();
    return std::string(buffer, size_t(n));
}
