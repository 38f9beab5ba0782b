#include "script/RKScriptTreeElement.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

#include "platform/RKSysEnvironment.h"
#include "script/RKScriptFunctionDefinition.h"
#include "script/RKScriptLexer.h"
#include "script/RKScriptParser.h"

namespace {
thread_local RKScriptParser* t_currentParser = nullptr;

struct DebugLog {
    std::mutex lock;
    bool configured = false;
    std::string path;
    FILE* file = nullptr;
};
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
    if (log.file) {
        std::fclose(log.file);
        log.file = nullptr;
    }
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
    if (!log.file) {
        log.file = std::fopen(log.path.c_str(), "w");
        if (!log.file) {
            log.path.clear();
            return;
        }
        std::time_t now = std::time(nullptr);
        char stamp[64];
        std::strftime(stamp, sizeof(stamp), "%a %b %e %H:%M:%S %Y\n", std::localtime(&now));
        std::fprintf(log.file, "PLX5 Script Parse Debug Output : Started:- %s\n\n", stamp);
    }
    for (int32_t i = 0; i < level; ++i)
        std::fputs(". ", log.file);
    va_list args;
    va_start(args, format);
    std::vfprintf(log.file, format, args);
    va_end(args);
    std::fflush(log.file);
}

void RKScriptDumpChild(const RKScriptTreeElement* parent, RKScriptTreeElement* child, int32_t level,
                       const char* name)
{
    if (child)
        child->Dump(level + 1);
    else
        RKScriptDebugLog(parent, level + 1, "%s = NULL; \n", name);
}
