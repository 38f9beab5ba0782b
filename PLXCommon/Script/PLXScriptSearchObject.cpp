#include "PLXCommon/Script/PLXScriptSearchObject.h"

#include "PLXCommon/Script/PLXScriptEventHandler.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXScriptMethodReply.h"
#include "PLXCommon/Script/PLXScriptPrototypeObject.h"
#include "platform/RKSysLibrary.h"
#include "script/RKScriptExecutionContext.h"
#include "script/RKScriptStatus.h"
#include "script/RKScriptValue.h"

namespace PLXScriptSearchCalls {

using PLXScriptMethodReply::Answer;
using PLXScriptMethodReply::Nothing;
using PLXScriptMethodReply::Null;
using PLXScriptMethodReply::TextValue;

PLXScriptSearchObject* SearchOf(const RKScriptValue& thisValue)
{
    return thisValue.IsObject() ? dynamic_cast<PLXScriptSearchObject*>(thisValue.GetObjectChecked()) : nullptr;
}

bool Copy(const char* text, std::string& out)
{
    if (!text)
        return false;
    out = text;
    return true;
}

// Keywords: undefined for anything but a keyword (no plug-in, not a search
// object, the plug-in's null).
template <bool (PLXScriptSearchObject::*Query)(std::string&) const>
RKScriptStatus& Keyword(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                        const RKScriptValue& thisValue)
{
    PLXScriptSearchObject* search = SearchOf(thisValue);
    std::string keyword;
    if (!search || !(search->*Query)(keyword))
        return Nothing(status);
    return Answer(status, context, TextValue(keyword));
}

// Page names: null for the plug-in's null and for another object,
// undefined without a plug-in or a keyword.
template <bool (PLXScriptSearchObject::*Query)(const std::string&, std::string&) const>
RKScriptStatus& PageName(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                         int32_t count, const RKScriptValue& thisValue)
{
    PLXScriptSearchObject* search = SearchOf(thisValue);
    if (!search)
        return Answer(status, context, Null());
    if (!search->IsUsable() || count < 1 || !args)
        return Nothing(status);
    std::string page;
    if (!(search->*Query)(PLXScriptMethodReply::TextOf(args[0]), page))
        return Answer(status, context, Null());
    return Answer(status, context, TextValue(page));
}

RKScriptStatus& ToString(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                         const RKScriptValue& thisValue)
{
    if (!SearchOf(thisValue))
        return Nothing(status);
    return Answer(status, context, RKScriptValue("[Search]"));
}

} // namespace PLXScriptSearchCalls

const PLXScriptMethodEntry PLXScriptSearchObject::MethodTable[] = {
    {"GetFirstKeyword", PLXScriptSearchCalls::Keyword<&PLXScriptSearchObject::FirstKeyword>, 0, 604},
    {"GetNextKeyword", PLXScriptSearchCalls::Keyword<&PLXScriptSearchObject::NextKeyword>, 0, 605},
    {"GetFirstPage", PLXScriptSearchCalls::PageName<&PLXScriptSearchObject::FirstPageName>, 1, 607},
    {"GetNextPage", PLXScriptSearchCalls::PageName<&PLXScriptSearchObject::NextPageName>, 1, 331},
    {"toString", PLXScriptSearchCalls::ToString, 1, 675},
    {nullptr, nullptr, 0, 0},
};

PLXScriptSearchObject::PLXScriptSearchObject(PLXScriptGlobalObject* scope) : PLXScriptSearchObject(scope, LibraryPath())
{
}

PLXScriptSearchObject::PLXScriptSearchObject(PLXScriptGlobalObject* scope, const std::string& libraryPath)
    : m_scope(scope)
{
    if (libraryPath.empty())
        return;
    // A full path: only the file beside the player, never the loader's search.
    void* library = RKSysLoadLibrary(libraryPath.c_str());
    if (!library)
        return;
    using namespace PLXSearchPlugin;
    m_firstKeyword = reinterpret_cast<KeywordProc>(RKSysGetProcAddress(library, kGetFirstKeyword));
    m_nextKeyword = reinterpret_cast<KeywordProc>(RKSysGetProcAddress(library, kGetNextKeyword));
    m_firstPageName = reinterpret_cast<PageNameProc>(RKSysGetProcAddress(library, kGetFirstPageName));
    m_nextPageName = reinterpret_cast<PageNameProc>(RKSysGetProcAddress(library, kGetNextPageName));
    if (!m_firstKeyword || !m_nextKeyword || !m_firstPageName || !m_nextPageName) {
        // Without all four the object behaves as without the plug-in.
        m_firstKeyword = m_nextKeyword = nullptr;
        m_firstPageName = m_nextPageName = nullptr;
        RKSysFreeLibrary(library);
        return;
    }
    m_library = library;
}

std::string PLXScriptSearchObject::LibraryPath()
{
    std::string program;
    if (!RKSysGetModuleFileName(program))
        return std::string();
    const size_t slash = program.find_last_of('/');
    if (slash == std::string::npos)
        return std::string();
    return program.substr(0, slash + 1) + PLXSearchPlugin::kFileName;
}

bool PLXScriptSearchObject::FirstKeyword(std::string& keyword) const
{
    return m_library && PLXScriptSearchCalls::Copy(m_firstKeyword(), keyword);
}

bool PLXScriptSearchObject::NextKeyword(std::string& keyword) const
{
    return m_library && PLXScriptSearchCalls::Copy(m_nextKeyword(), keyword);
}

bool PLXScriptSearchObject::FirstPageName(const std::string& keyword, std::string& page) const
{
    return m_library && PLXScriptSearchCalls::Copy(m_firstPageName(keyword.c_str()), page);
}

bool PLXScriptSearchObject::NextPageName(const std::string& keyword, std::string& page) const
{
    return m_library && PLXScriptSearchCalls::Copy(m_nextPageName(keyword.c_str()), page);
}

void PLXScriptSearchObject::FinalRelease()
{
    delete this;
}

RKScriptObject* PLXScriptSearchObject::GetPrototype()
{
    return GetApplicationPrototype(kScriptClass);
}

PLXScriptPrototypeObject* PLXScriptSearchObject::CreatePrototype()
{
    return new PLXScriptPrototypeObject({MethodTable, PLXScriptEventHandler::MethodTable});
}
