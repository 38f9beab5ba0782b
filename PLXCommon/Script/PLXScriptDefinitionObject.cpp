#include "PLXCommon/Script/PLXScriptDefinitionObject.h"

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Files/PLXString.h"
#include "PLXCommon/Player/PLXScriptFileManager.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Publication/PLXPageInstance.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXScriptParser.h"
#include "PLXCommon/Script/PLXScriptThread.h"
#include "PLXCommon/Script/PLXVariableChangeBatch.h"
#include "rklib2/RKFile2/RKFolderFile.h"
#include "script/IRKScriptOutput.h"
#include "script/RKScriptFunctionDefinition.h"
#include "script/RKScriptJITStandardFunctionInstance.h"

// Framed: the unnamed properties record holds the object level's record,
// then the script text, the file flag and the script file.
void PLXScriptDefinitionObject::PLXScriptDefinitionObjectProperties::Read(RKFolderFile& file)
{
    using R = PLXFieldReader;
    PLXFolderScope scope(file);
    scope.OpenNext();
    PLXObjectObjectProperties::Read(file);
    PLXString::ReadOrDefault(file, scriptText, "");
    useScriptFile = R::Or([&] { return R::U8(file); }, uint8_t(0));
    try {
        scriptFile.Read(file);
    } catch (const RKFileNonFatalException&) {
        scriptFile = PLXResourceIdentifier();
    }
}

void PLXScriptDefinitionObject::PLXScriptDefinitionObjectProperties::CopyFrom(const PLXObjectProperties& other)
{
    auto* o = dynamic_cast<const PLXScriptDefinitionObjectProperties*>(&other);
    if (!o || o == this)
        return;
    PLXObjectObjectProperties::CopyFrom(other);
    scriptText = o->scriptText;
    useScriptFile = o->useScriptFile;
    scriptFile = o->scriptFile;
}

PLXScriptDefinitionObject::~PLXScriptDefinitionObject()
{
    ReleaseSource();
}

PLXScriptDefinitionObject::PLXScriptDefinitionObjectProperties* PLXScriptDefinitionObject::GetDefinitionProperties()
{
    return dynamic_cast<PLXScriptDefinitionObjectProperties*>(GetProperties());
}

void PLXScriptDefinitionObject::Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag)
{
    PLXObject::Attach(pageInstance, flag);
    if (IsAttachedToRunView())
        Define();
}

void PLXScriptDefinitionObject::Detach(PLXRecursiveObjectContainer* pageInstance)
{
    ReleaseSource();
    PLXObject::Detach(pageInstance);
}

void PLXScriptDefinitionObject::Start()
{
    RunScript();
    PLXObject::Start();
}

void PLXScriptDefinitionObject::ReleaseSource()
{
    if (m_mode == kSharedParser) {
        PLXApp* app = PLXApp::GetCurrent();
        PLXScriptFileManager* files = app ? app->GetScriptFileManager() : nullptr;
        PLXScriptDefinitionObjectProperties* properties = GetDefinitionProperties();
        if (files && properties)
            files->Release(properties->scriptFile);
    } else if (m_mode == kOwnParser) {
        if (m_parserRunning)
            m_retired.emplace_back(m_parser);
        else
            delete m_parser;
    }
    m_parserRunning = false;
    m_mode = kNoSource;
    m_parser = nullptr;
}

void PLXScriptDefinitionObject::Define()
{
    ReleaseSource();
    PLXScriptDefinitionObjectProperties* properties = GetDefinitionProperties();
    if (!properties)
        return;
    if (properties->useScriptFile)
        DefineFromFile(*properties);
    else
        DefineFromText(*properties);
}

RKString PLXScriptDefinitionObject::GetSourceName()
{
    RKString page;
    if (PLXRecursiveObjectContainer* instance = GetPageInstance())
        page = instance->GetName();
    RKString name;
    name.Format("%s,%s", page.GetText(), GetName().GetText());
    return name;
}

void PLXScriptDefinitionObject::DefineFromText(PLXScriptDefinitionObjectProperties& properties)
{
    if (properties.scriptText.IsEmpty())
        return;
    RKString sourceName = GetSourceName();
    m_parser = new PLXScriptParser(sourceName.GetText());
    m_mode = kOwnParser;
    RKString text = properties.scriptText;
    text += "\n";
    RKString report;
    if (m_parser->Parse(text.GetText(), report)) {
        DefineFunctions(*m_parser);
        return;
    }
    ReleaseSource();
    PLXScriptGlobalObject* scope = GetNearestScope();
    IRKScriptOutput* output = scope ? scope->GetScriptOutput() : nullptr;
    if (!output)
        return;
    RKString message;
    message.Format("%s : Errors parsing script\n", sourceName.GetText());
    message += report;
    message += "\n";
    output->Write("Errors", message.GetText());
}

void PLXScriptDefinitionObject::DefineFromFile(PLXScriptDefinitionObjectProperties& properties)
{
    PLXApp* app = PLXApp::GetCurrent();
    PLXScriptFileManager* files = app ? app->GetScriptFileManager() : nullptr;
    PLXScriptParser* parser = files ? files->Load(properties.scriptFile) : nullptr;
    if (!parser) {
        // A failed load still counts a use: give it back.
        if (files)
            files->Release(properties.scriptFile);
        return;
    }
    m_parser = parser;
    m_mode = kSharedParser;
    DefineFunctions(*parser);
}

void PLXScriptDefinitionObject::DefineFunctions(PLXScriptParser& parser)
{
    RKScriptObject* target = GetTarget();
    if (!target)
        return;
    for (auto position = parser.GetFunctionDefinitions().GetHeadPosition(); position;) {
        RKScriptFunctionDefinition* definition = parser.GetFunctionDefinitions().GetNext(position);
        RKScriptValue function(new RKScriptJITStandardFunctionInstance(definition, definition->GetName()));
        target->Put(definition->GetName(), function);
    }
}

RKScriptObject* PLXScriptDefinitionObject::GetTarget()
{
    PLXRecursiveObjectContainer* parent = GetParent();
    if (auto* instance = dynamic_cast<PLXPageInstance*>(parent))
        return instance->GetScriptGlobalObject();
    return dynamic_cast<RKScriptObject*>(parent);
}

PLXScriptGlobalObject* PLXScriptDefinitionObject::GetNearestScope()
{
    for (PLXRecursiveObjectContainer* up = GetParent(); up; up = up->GetParent()) {
        if (auto* scope = dynamic_cast<PLXScriptGlobalObject*>(up))
            return scope;
        if (auto* instance = dynamic_cast<PLXPageInstance*>(up))
            return instance->GetScriptGlobalObject();
    }
    return nullptr;
}

void PLXScriptDefinitionObject::RunScript()
{
    if (m_mode == kNoSource || !m_parser)
        return;
    PLXScriptGlobalObject* scope = GetNearestScope();
    if (!scope)
        return;
    auto* thread = new PLXScriptThread(m_parser, scope, dynamic_cast<RKScriptObject*>(GetParent()));
    PLXVariableChangeBatch batch(scope);
    if (thread->Execute()) {
        thread->RKReferenceClass::Release();
        return;
    }
    m_parserRunning = true;
    scope->AddThread(thread);
}
