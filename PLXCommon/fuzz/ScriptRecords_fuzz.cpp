// Fuzz target: folder 0 of the bytes read as the script runtime's records
// (a variables list applied to a scope, the object code generator's folder,
// every trigger kind, the input-event and prolonged actions, and script
// definition objects, whose text is parsed); the bytes also go, as text,
// through the expression notation and the expression parser.
#include <string>

#include "PLXCommon/Actions/PLXAutoStartTrigger.h"
#include "PLXCommon/Actions/PLXCBTTrigger.h"
#include "PLXCommon/Actions/PLXCollisionTrigger.h"
#include "PLXCommon/Actions/PLXCustomTrigger.h"
#include "PLXCommon/Actions/PLXDropTrigger.h"
#include "PLXCommon/Actions/PLXGraphicalObjectAction.h"
#include "PLXCommon/Actions/PLXJoystickTrigger.h"
#include "PLXCommon/Actions/PLXKeyboardTrigger.h"
#include "PLXCommon/Actions/PLXMouseTrigger.h"
#include "PLXCommon/Actions/PLXOnHideTrigger.h"
#include "PLXCommon/Actions/PLXProlongedObjectAction.h"
#include "PLXCommon/Actions/PLXSynchronizationTrigger.h"
#include "PLXCommon/Actions/PLXTickerTrigger.h"
#include "PLXCommon/Actions/PLXVariableChangedTrigger.h"
#include "PLXCommon/Objects/PLXObjectCodeWalk.h"
#include "PLXCommon/Publication/PLXVariablesUsedList.h"
#include "PLXCommon/Script/PLXObjectCodeGenerator.h"
#include "PLXCommon/Script/PLXScriptDefinitionObject.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXScriptParser.h"
#include "PLXCommon/Script/PLXScriptPrepareExpressionSource.h"
#include "PLXFuzzContainer.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "script/RKScriptStandardObjects.h"

namespace ScriptRecordsFuzz {

// The application and standard objects every script runs with; their
// object table keeps track of what the values name.
void Environment()
{
    static RKTestApp* app = nullptr;
    if (app)
        return;
    app = new RKTestApp;
    auto* objects = new RKScriptStandardObjects;
    app->SetStandardObjectSet(objects);
    objects->CreateObjects();
    objects->InitialiseAll();
}

template <class T>
void ReadAndCompare(RKFolderFile& file)
{
    T stored;
    try {
        stored.Read(file);
    } catch (const RKFileException&) {
    }
    T probe;
    stored.Matches(&probe);
    stored.Equals(&probe);
    PLXTrigger* clone = stored.Clone();
    clone->Matches(&stored);
    clone->Release();
}

void Definitions(RKFolderFile& file);

void Records(const uint8_t* data, size_t size)
{
    PLXFuzzContainer box(data, size);
    if (!box.IsReady())
        return;
    RKFolderFile& file = box.File();
    PLXVariablesUsedList list;
    try {
        list.ReadObject(file);
    } catch (const RKFileException&) {
    }
    PLXScriptGlobalObject scope;
    list.ApplyToScope(&scope, false);
    list.ApplyToScope(&scope, true);
    scope.ClearProperties();
    PLXObjectCodeGenerator generator;
    try {
        generator.ReadFolder(file);
    } catch (const RKFileException&) {
    }
    generator.NewCode(1, 3);
    ReadAndCompare<PLXMouseTrigger>(file);
    ReadAndCompare<PLXKeyboardTrigger>(file);
    ReadAndCompare<PLXDropTrigger>(file);
    ReadAndCompare<PLXAutoStartTrigger>(file);
    ReadAndCompare<PLXVariableChangedTrigger>(file);
    ReadAndCompare<PLXTickerTrigger>(file);
    ReadAndCompare<PLXOnHideTrigger>(file);
    ReadAndCompare<PLXCollisionTrigger>(file);
    ReadAndCompare<PLXJoystickTrigger>(file);
    ReadAndCompare<PLXCBTTrigger>(file);
    ReadAndCompare<PLXCustomTrigger>(file);
    ReadAndCompare<PLXSynchronizationTrigger>(file);
    auto* action = new PLXGraphicalObjectAction(PLXObjectCode(3, 2, 0));
    try {
        action->Read(file);
    } catch (const RKFileException&) {
    }
    PLXGraphicalObjectAction* copy = action->Duplicate();
    action->IsEqual(copy);
    copy->Release();
    action->Release();
    auto* prolonged = new PLXProlongedObjectAction;
    try {
        prolonged->Read(file);
    } catch (const RKFileException&) {
    }
    PLXActionListEntry* queued = prolonged->Clone();
    prolonged->Equals(queued);
    queued->Release();
    prolonged->Release();
    Definitions(file);
}

// Every script definition object of the folder: its record read, its
// properties copied and its own text parsed as the page would.
void Definitions(RKFolderFile& file)
{
    PLXObjectCode code;
    try {
        for (int32_t more = PLXObjectCodeWalk::FindFirstObjectCode(file, code); more;
             more = PLXObjectCodeWalk::FindNextObjectCode(file, code)) {
            if (code.kind != 0 || code.classId != 13)
                continue;
            PLXPlayerScriptDefinitionObject definition(code);
            try {
                definition.Read(file);
            } catch (const RKFileNonFatalException&) {
                continue;
            }
            auto* properties = definition.GetKindProperties();
            if (!properties)
                continue;
            PLXScriptDefinitionObject::PLXScriptDefinitionObjectProperties copy;
            copy.CopyFrom(*properties);
            if (copy.scriptText.GetLength() > 4096)
                continue;
            PLXScriptParser parser("Fuzz");
            RKString report;
            parser.Parse(copy.scriptText.GetText(), report);
        }
    } catch (const RKFileException&) {
    }
}

void Text(const uint8_t* data, size_t size)
{
    // Long texts only make the parser slow, not different.
    if (size > 4096)
        return;
    const std::string text(reinterpret_cast<const char*>(data), size);
    RKString prepared;
    PLXScriptPrepareExpressionSource(text.c_str(), prepared);
    if (prepared.GetLength() > int32_t(2 * text.size()) + 1)
        __builtin_trap();
    PLXScriptParser parser("Fuzz");
    RKString report;
    parser.ParseExpression(text.c_str(), report);
}

} // namespace ScriptRecordsFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ScriptRecordsFuzz::Environment();
    ScriptRecordsFuzz::Records(data, size);
    ScriptRecordsFuzz::Text(data, size);
    return 0;
}
