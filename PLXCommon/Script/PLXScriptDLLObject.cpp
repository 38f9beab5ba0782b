#include "PLXCommon/Script/PLXScriptDLLObject.h"

#include <cctype>
#include <cstring>

#include "PLXCommon/Publication/PLXPageInstance.h"
#include "PLXCommon/Script/PLXScriptEventHandler.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXScriptMethodReply.h"
#include "PLXCommon/Script/PLXScriptPrototypeObject.h"
#include "PLXCommon/View/PLXRunView.h"
#include "platform/RKSysDebug.h"
#include "platform/RKSysLibrary.h"
#include "rklib2/RKUtil2/RKTrace.h"
#include "script/RKScriptExecutionContext.h"
#include "script/RKScriptSession.h"
#include "script/RKScriptValue.h"

namespace PLXScriptDLLObjectDetail {

// An argument naming the owner window, whatever its value.
constexpr int32_t kOwnerWindow = 100;

// The kind of a type name (lower case), or -2 for none.
int32_t KindOf(const std::string& name, bool argument)
{
    if (name == "ulong" || name == "hwnd")
        return argument && name == "hwnd" ? kOwnerWindow : CRuntimeDll::kULong;
    if (name == "slong")
        return CRuntimeDll::kSLong;
    if (name == "float")
        return argument ? CRuntimeDll::kFloatArgument : CRuntimeDll::kFloat;
    if (name == "string")
        return CRuntimeDll::kString;
    if (!argument) {
        if (name == "uchar")
            return CRuntimeDll::kUChar;
        if (name == "schar")
            return CRuntimeDll::kSChar;
        if (name == "ushort")
            return CRuntimeDll::kUShort;
        if (name == "sshort")
            return CRuntimeDll::kSShort;
        return CRuntimeDll::kVoid;
    }
    return -2;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The declared kinds "RESULT(A,B...)" as a result and argument list.
bool Parse(const std::string& signature, std::string& result, std::vector<std::string>& args)
{
    const size_t open = signature.find('('), close = signature.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return false;
    result = signature.substr(0, open);
    args.clear();
    std::string inner = signature.substr(open + 1, close - open - 1);
    size_t at = 0;
    while (!inner.empty() && at <= inner.size()) {
        const size_t comma = std::min(inner.find(',', at), inner.size());
        args.push_back(inner.substr(at, comma - at));
        at = comma + 1;
    }
    return true;
}

// Whether a record may go where the signature asks for a kind.
bool Fits(const CRuntimeDll::Record& r, const std::string& declared)
{
    if (declared == "hwnd" || declared == "ulong" || declared == "slong")
        return r.kind == CRuntimeDll::kULong || r.kind == CRuntimeDll::kSLong;
    if (declared == "float")
        return r.kind == CRuntimeDll::kFloatArgument;
    if (declared == "string")
        return r.kind == CRuntimeDll::kString;
    return false;
}

PLXScriptDLLObject* DLLOf(const RKScriptValue& thisValue)
{
    return thisValue.IsObject() ? dynamic_cast<PLXScriptDLLObject*>(thisValue.GetObjectChecked()) : nullptr;
}

PLXRunView* RunViewOf(PLXScriptGlobalObject* scope)
{
    auto* instance = dynamic_cast<PLXPageInstance*>(scope);
    return instance ? dynamic_cast<PLXRunView*>(instance->GetInstanceView()) : nullptr;
}

RKScriptStatus& CallFn(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args, int32_t count,
                       const RKScriptValue& thisValue)
{
    using PLXScriptMethodReply::Answer;
    PLXScriptDLLObject* object = DLLOf(thisValue);
    if (!object || !object->GetLibrary().IsLoaded() || count < 2 || !args)
        return Answer(status, context, PLXScriptMethodReply::Null());
    PLXRunView* view = RunViewOf(object->GetScope());
    const uint32_t owner = view ? view->GetWindow() : 0;
    RKString name;
    args[0].ToString(name);
    const bool modal = args[1].ToBoolean();
    std::string returnName;
    if (count >= 3) {
        RKString text;
        args[2].ToString(text);
        returnName = Lower(text.GetText());
    }
    const int32_t returnKind = KindOf(returnName, false);
    std::vector<CRuntimeDll::Record> records;
    for (int32_t i = 0; i < (count - 3) / 2; ++i) {
        RKString typeText;
        args[3 + 2 * i].ToString(typeText);
        const RKScriptValue& value = args[4 + 2 * i];
        CRuntimeDll::Record r;
        const int32_t kind = KindOf(Lower(typeText.GetText()), true);
        switch (kind) {
        case CRuntimeDll::kULong:
        case CRuntimeDll::kSLong:
            r.kind = kind;
            r.value = uint32_t(value.ToInteger());
            break;
        case CRuntimeDll::kFloatArgument: {
            r.kind = CRuntimeDll::kFloatArgument;
            const float f = float(value.ToNumber());
            std::memcpy(&r.value, &f, 4);
            break;
        }
        case CRuntimeDll::kString: {
            r.kind = CRuntimeDll::kString;
            RKString text;
            value.ToString(text);
            r.text = text.GetText();
            break;
        }
        case kOwnerWindow:
            r.kind = CRuntimeDll::kULong;
            r.value = owner;
            break;
        default:
            return Answer(status, context, PLXScriptMethodReply::Null()); // a bad call is not made
        }
        records.push_back(std::move(r));
    }
    bool wasModal = false;
    if (modal && view)
        wasModal = view->SetModalDialogShown(true);
    CRuntimeDll::Record result;
    result.kind = returnKind;
    RKScriptValue answer;
    try {
        object->GetLibrary().CallFunction(name.GetText(), records, &result);
        switch (returnKind) {
        case CRuntimeDll::kUChar: answer = RKScriptValue(int(uint8_t(result.value))); break;
        case CRuntimeDll::kSChar: answer = RKScriptValue(int(int8_t(result.value))); break;
        case CRuntimeDll::kUShort: answer = RKScriptValue(int(uint16_t(result.value))); break;
        case CRuntimeDll::kSShort: answer = RKScriptValue(int(int16_t(result.value))); break;
        case CRuntimeDll::kULong: answer = RKScriptValue(double(result.value)); break;
        case CRuntimeDll::kSLong: answer = RKScriptValue(int(int32_t(result.value))); break;
        case CRuntimeDll::kFloat: {
            float f = 0;
            std::memcpy(&f, &result.value, 4);
            answer = RKScriptValue(double(f));
            break;
        }
        case CRuntimeDll::kString: answer = RKScriptValue(result.text.c_str()); break;
        default: answer = PLXScriptMethodReply::Null(); break;
        }
    } catch (const CRuntimeDllException&) {
        answer = RKScriptValue(-1);
    }
    if (modal && view)
        view->SetModalDialogShown(wasModal);
    return Answer(status, context, answer);
}

RKScriptStatus& ToString(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                         const RKScriptValue& thisValue)
{
    if (!DLLOf(thisValue))
        return PLXScriptMethodReply::Nothing(status);
    return PLXScriptMethodReply::Answer(status, context, RKScriptValue("[DLLObject]"));
}

RKScriptStatus& LoadDLL(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args, int32_t count,
                        const RKScriptValue&)
{
    using PLXScriptMethodReply::Answer;
    RKScriptSession* session = context ? context->GetSession() : nullptr;
    if (count < 1 || !args || !session)
        return Answer(status, context, PLXScriptMethodReply::Null());
    RKString name;
    args[0].ToString(name);
    auto* object = new PLXScriptDLLObject(dynamic_cast<PLXScriptGlobalObject*>(session->GetGlobalObject()));
    if (!object->GetLibrary().Load(name.GetText())) {
        object->Release();
        return Answer(status, context, PLXScriptMethodReply::Null());
    }
    RKScriptValue value(static_cast<RKScriptObject*>(object));
    Answer(status, context, value);
    object->Release();
    return status;
}

} // namespace PLXScriptDLLObjectDetail

CRuntimeDll::~CRuntimeDll()
{
    Free();
}

bool CRuntimeDll::Load(const char* name)
{
    if (m_library)
        return true;
    // Libraries of the reader's machine are never loaded for a publication:
    // calling into them by names and kinds a script gives is unsafe.
    if (!name || !RKSysIsBuiltinLibrary(name)) {
        RKTRACE("LoadDLL: \"%s\" is not one of the player's own modules\n", name ? name : "");
        return false;
    }
    m_library = RKSysLoadLibrary(name);
    return m_library != nullptr;
}

void CRuntimeDll::Free()
{
    if (m_library)
        RKSysFreeLibrary(m_library);
    m_library = nullptr;
}

void CRuntimeDll::CallFunction(const char* name, const std::vector<Record>& args, Record* result)
{
    using namespace PLXScriptDLLObjectDetail;
    if (!m_library)
        throw CRuntimeDllException("Dll not loaded", CRuntimeDllException::kNotLoaded);
    void* address = name ? RKSysGetProcAddress(m_library, name) : nullptr;
    const std::string signature = address ? RKSysGetBuiltinSignature(m_library, name) : std::string();
    std::string declaredResult;
    std::vector<std::string> declared;
    if (!address || !Parse(signature, declaredResult, declared))
        throw CRuntimeDllException("Function not found", CRuntimeDllException::kNotFound);
    bool fits = declared.size() == args.size();
    for (size_t i = 0; fits && i < args.size(); ++i)
        fits = Fits(args[i], declared[i]);
    if (!fits)
        throw CRuntimeDllException("Arguments do not match the function", CRuntimeDllException::kNotFound);
    uint32_t value = 0;
    std::string text;
    // Each declared signature has its own call.
    if (signature == "slong(hwnd,string,string,ulong)") {
        const auto call = reinterpret_cast<int (*)(uint32_t, const char*, const char*, uint32_t)>(address);
        value = uint32_t(call(args[0].value, args[1].text.c_str(), args[2].text.c_str(), args[3].value));
    } else {
        throw CRuntimeDllException("Function not found", CRuntimeDllException::kNotFound);
    }
    if (result) {
        result->value = value;
        result->text = text;
    }
}

void PLXScriptDLLObject::FinalRelease()
{
    delete this;
}

RKScriptObject* PLXScriptDLLObject::GetPrototype()
{
    return GetApplicationPrototype(kScriptClass);
}

PLXScriptPrototypeObject* PLXScriptDLLObject::CreatePrototype()
{
    return new PLXScriptPrototypeObject({MethodTable, PLXScriptEventHandler::MethodTable});
}

const PLXScriptMethodEntry PLXScriptDLLObject::MethodTable[] = {
    {"CallFn", PLXScriptDLLObjectDetail::CallFn, 0, 1351},
    {"toString", PLXScriptDLLObjectDetail::ToString, 1, 675},
    {nullptr, nullptr, 0, 0},
};

const PLXScriptMethodEntry PLXScriptDLLObject::GlobalTable[] = {
    {"LoadDLL", PLXScriptDLLObjectDetail::LoadDLL, 0, 1350},
    {nullptr, nullptr, 0, 0},
};
