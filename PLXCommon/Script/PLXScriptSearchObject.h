#pragma once
// The script's search object ("OpenSearch"): direct access to the keyword
// index of the search plug-in beside the player. Scripts enumerate the
// keywords and, for each, the names of the pages that hold it; the plug-in
// keeps the enumerations' positions, so every search object shares them.
#include <cstdint>
#include <string>

#include "PLXCommon/Player/PLXSearchPlugin.h"
#include "PLXCommon/Script/PLXScriptMethodEntry.h"
#include "PLXCommon/Script/PLXScriptObject.h"

class PLXScriptGlobalObject;

class PLXScriptSearchObject : public PLXScriptObject {
public:
    static constexpr int32_t kScriptClass = 20;

    // Loads the plug-in from the player program's own folder.
    explicit PLXScriptSearchObject(PLXScriptGlobalObject* scope);
    // The same from a given file (an empty path: no plug-in).
    PLXScriptSearchObject(PLXScriptGlobalObject* scope, const std::string& libraryPath);
    // The plug-in stays loaded: its positions outlive the object.
    ~PLXScriptSearchObject() override = default;

    void FinalRelease() override;
    RKScriptObject* GetPrototype() override;
    PLXScriptPrototypeObject* CreatePrototype() override;
    PLXScriptGlobalObject* GetScope() override { return m_scope; }

    // The folder of the running program followed by the plug-in's name.
    static std::string LibraryPath();
    // False when the plug-in is missing or lacks one of the four exports.
    bool IsUsable() const { return m_library != nullptr; }

    // The plug-in's answers, copied; false for its null (or no plug-in).
    bool FirstKeyword(std::string& keyword) const;
    bool NextKeyword(std::string& keyword) const;
    bool FirstPageName(const std::string& keyword, std::string& page) const;
    bool NextPageName(const std::string& keyword, std::string& page) const;

    static const PLXScriptMethodEntry MethodTable[];

private:
    PLXScriptGlobalObject* m_scope;
    void* m_library = nullptr;
    PLXSearchPlugin::KeywordProc m_firstKeyword = nullptr;
    PLXSearchPlugin::KeywordProc m_nextKeyword = nullptr;
    PLXSearchPlugin::PageNameProc m_firstPageName = nullptr;
    PLXSearchPlugin::PageNameProc m_nextPageName = nullptr;
};
