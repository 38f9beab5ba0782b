#pragma once
// An invisible object carrying a script, its own text or one of the
// publication's script files. Attached in the run view it defines the
// script's functions on its parent (the page's scope for a page instance,
// otherwise the parent's script object); when the page starts it runs the
// script's top-level statements in a script thread.
#include <cstdint>
#include <memory>
#include <vector>

#include "PLXCommon/Objects/PLXObject.h"
#include "PLXCommon/Objects/PLXPlayerKind.h"
#include "PLXCommon/Resources/PLXResourceIdentifier.h"
#include "PLXCommon/Script/PLXScriptParser.h"
#include "rklib2/RKUtil2/RKString.h"

class PLXScriptGlobalObject;
class RKScriptObject;

class PLXScriptDefinitionObject : public PLXObject {
public:
    class PLXScriptDefinitionObjectProperties : public PLXObject::PLXObjectObjectProperties {
    public:
        PLXScriptDefinitionObjectProperties() = default;
        PLXScriptDefinitionObjectProperties(const PLXScriptDefinitionObjectProperties&) = default;
        void Read(RKFolderFile& file) override;
        void CopyFrom(const PLXObjectProperties& other) override;
        PLXObjectProperties* Clone() const override { return new PLXScriptDefinitionObjectProperties(*this); }

        RKString scriptText;
        uint8_t useScriptFile = 0;
        PLXResourceIdentifier scriptFile;
    };

    enum SourceMode : int32_t { kNoSource = 0, kSharedParser = 1, kOwnParser = 2 };

    explicit PLXScriptDefinitionObject(const PLXObjectCode& code) : PLXObject(code) {}
    PLXScriptDefinitionObject(const PLXScriptDefinitionObject& other) : PLXObject(other) {}
    ~PLXScriptDefinitionObject() override;

    void Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag) override;
    void Detach(PLXRecursiveObjectContainer* pageInstance) override;
    void Start() override;

    void Define();
    void RunScript();
    void ReleaseSource();

    int32_t GetSourceMode() const { return m_mode; }
    PLXScriptParser* GetParser() const { return m_parser; }
    // The source name of own text: "<page name>,<object name>".
    RKString GetSourceName();

private:
    PLXScriptDefinitionObjectProperties* GetDefinitionProperties();
    void DefineFromText(PLXScriptDefinitionObjectProperties& properties);
    void DefineFromFile(PLXScriptDefinitionObjectProperties& properties);
    // Assigns a compiled function of each definition of the parser to the target.
    void DefineFunctions(PLXScriptParser& parser);
    // The page's scope for a page-instance parent, otherwise the parent's script object.
    RKScriptObject* GetTarget();
    // The first ancestor that is a scope, or the scope of the first page instance.
    PLXScriptGlobalObject* GetNearestScope();

    int32_t m_mode = kNoSource;
    PLXScriptParser* m_parser = nullptr; // owned in kOwnParser
    // A thread still suspended in the own parser's code runs on it after a
    // detach, so such parsers are kept until the object goes.
    bool m_parserRunning = false;
    std::vector<std::unique_ptr<PLXScriptParser>> m_retired;
};

using PLXPlayerScriptDefinitionObject =
    PLXPlayerKind<PLXScriptDefinitionObject, PLXScriptDefinitionObject::PLXScriptDefinitionObjectProperties>;
