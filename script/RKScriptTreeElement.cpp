#include "script/RKScriptTreeElement.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/RKSysEnvironment.h"
#include "platform/RKSysFile.h"
#include "script/RKScriptDateTime.h"
#include "script/RKScriptFunctionDefinition.h"
#include "script/RKScriptLexer.h"
#include "script/RKScriptParser.h"

namespace {
thread_local RKScriptParser* t_currentParser = nullptr;

struct DebugLog {
    std::mutex lock;
    bool configured = false;
    std::string path;
    RKSysFile file;
};

void WriteText(RKSysFile& file, const std::string& text)
{
    uint32_t written = 0;
    file.Write(text.data(), static_cast<uint32_t>(text.size()), &written);
}

// The local time in the runtime library's ctime form ("Thu Jan  1 00:00:00
// 1970\n"), read through the script engine's own clock and time zone.
std::string LocalTimeText()
{
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    using T = RKScriptDateTime;
    const double t = T::LocalTime(T::CurrentTime(false));
    char text[64];
    std::snprintf(text, sizeof text, "%s %s %2d %02d:%02d:%02d %d\n", days[static_cast<int>(T::WeekDay(t))],
                  months[static_cast<int>(T::MonthFromTime(t))], static_cast<int>(T::DateFromTime(t)),
                  static_cast<int>(T::HourFromTime(t)), static_cast<int>(T::MinFromTime(t)),
                  static_cast<int>(T::SecFromTime(t)), static_cast<int>(T::YearFromTime(t)));
    return text;
}
DebugLog& GetDebugLog()
{
    static DebugLog log;
    return log;
}
}

RKScriptTreeElement::RKScriptTreeElement()
{
    if (RKScriptParser* parser = t_currentParser) {
        m_position.SetSourceName(parser->GetSourceName());
        m_position.SetLine(parser->GetLexer().GetLine());
    }
}

void RKScriptDeleteNode(RKScriptTreeElement* node)
{
    if (!node)
        return;
    if (auto* definition = dynamic_cast<RKScriptFunctionDefinition*>(node))
        definition->Release();
    else
        delete node;
}

void RKScriptSetCurrentParser(RKScriptParser* parser)
{
    t_currentParser = parser;
}

void RKScriptClearCurrentParser()
{
    t_currentParser = nullptr;
}

RKScriptParser* RKScriptGetCurrentParser()
{
    return t_currentParser;
}

void RKScriptSetDebugLogFile(const char* path)
{
    DebugLog& log = GetDebugLog();
    std::lock_guard<std::mutex> hold(log.lock);
    log.file.Close();
    log.configured = true;
    log.path = path ? path : "";
}

void RKScriptDebugLog(const RKScriptTreeElement*, int32_t level, const char* format, ...)
{
    DebugLog& log = GetDebugLog();
    std::lock_guard<std::mutex> hold(log.lock);
    if (!log.configured) {
        log.configured = true;
        std::string value;
        if (RKSysGetEnvironmentVariable("RK_SCRIPT_DEBUG_LOG", value))
            log.path = value;
    }
    if (log.path.empty())
        return;
    if (!log.file.IsOpen()) {
        if (!log.file.Create(log.path.c_str(), RK_GENERIC_WRITE, RK_FILE_SHARE_READ, RK_CREATE_ALWAYS)) {
            log.path.clear();
            return;
        }
        WriteText(log.file, "PLX5 Script Parse Debug Output : Started:- " + LocalTimeText() + "\n\n");
    }
    std::string line;
    for (int32_t i = 0; i < level; ++i)
        line += ". ";
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (n > 0) {
        const size_t start = line.size();
        line.resize(start + static_cast<size_t>(n) + 1);
        std::vsnprintf(&line[start], static_cast<size_t>(n) + 1, format, again);
        line.resize(start + static_cast<size_t>(n));
    }
    va_end(again);
    WriteText(log.file, line);
}

void RKScriptDumpChild(const RKScriptTreeElement* parent, RKScriptTreeElement* child, int32_t level,
                       const char* name)
{
    if (child)
        child->Dump(level + 1);
    else
        RKScriptDebugLog(parent, level + 1, "%s = NULL; \n", name);
}
