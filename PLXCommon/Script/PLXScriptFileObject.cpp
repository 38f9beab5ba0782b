#include "PLXCommon/Script/PLXScriptFileObject.h"

#include "PLXCommon/Player/PLXPlayer.h"
#include "PLXCommon/Player/PLXTextFileManager.h"
#include "PLXCommon/Script/PLXScriptEventHandler.h"
#include "PLXCommon/Script/PLXScriptMethodReply.h"
#include "PLXCommon/Script/PLXScriptPrototypeObject.h"
#include "script/RKScriptValue.h"

namespace PLXScriptFileCalls {

using PLXScriptMethodReply::Answer;
using PLXScriptMethodReply::Nothing;

PLXScriptFileObject* FileOf(const RKScriptValue& thisValue)
{
    return thisValue.IsObject() ? dynamic_cast<PLXScriptFileObject*>(thisValue.GetObject()) : nullptr;
}

// The converted arguments: a flag at index i with its default, a text.
bool Flag(const RKScriptValue* args, int32_t count, int32_t i, bool missing)
{
    return args && i < count ? args[i].ToBoolean() : missing;
}

RKString Text(const RKScriptValue* args, int32_t count, int32_t i)
{
    RKString text;
    if (args && i < count)
        args[i].ToString(text);
    return text;
}

// Status 3 with no stored result.
RKScriptStatus& Done(RKScriptStatus& status)
{
    status.Set(RKScriptStatusReturn);
    return status;
}

enum class ReadKind { All, Line, Field };

template <ReadKind K>
RKScriptStatus& Read(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args, int32_t count,
                     const RKScriptValue& thisValue)
{
    PLXScriptFileObject* file = FileOf(thisValue);
    if (!file)
        return Nothing(status);
    RKString out;
    if (PLXTextFileManager* files = PLXScriptFileObject::Files()) {
        const char* name = file->GetName().GetText();
        if (K == ReadKind::All) {
            files->Read(name, out, Flag(args, count, 0, false), Text(args, count, 1).GetText());
        } else {
            const bool quoted = Flag(args, count, 0, K == ReadKind::Field);
            const bool scrambled = Flag(args, count, 1, false);
            const RKString key = Text(args, count, 2);
            if (K == ReadKind::Line)
                files->ReadLineByName(name, out, quoted, scrambled, key.GetText());
            else
                files->ReadFieldByName(name, out, quoted, scrambled, key.GetText());
        }
    }
    return Answer(status, context, RKScriptValue(out.GetText(), out.GetLength()));
}

enum class WriteKind { Text, Line, Field };

template <WriteKind K>
RKScriptStatus& Write(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                      const RKScriptValue& thisValue)
{
    PLXScriptFileObject* file = FileOf(thisValue);
    if (!file)
        return Nothing(status);
    PLXTextFileManager* files = PLXScriptFileObject::Files();
    if (!files || !args || count < 1)
        return Done(status);
    const char* name = file->GetName().GetText();
    const RKString text = Text(args, count, 0);
    if (K == WriteKind::Text) {
        if (!text.IsEmpty())
            files->Write(name, text.GetText(), Flag(args, count, 1, false), Text(args, count, 2).GetText());
        return Done(status);
    }
    const bool quoted = Flag(args, count, 1, K == WriteKind::Field);
    const bool scrambled = Flag(args, count, 2, false);
    const RKString key = Text(args, count, 3);
    if (K == WriteKind::Line)
        files->WriteLine(name, text.GetText(), quoted, scrambled, key.GetText());
    else
        files->WriteField(name, text.GetText(), quoted, scrambled, key.GetText());
    return Done(status);
}

enum class MoveKind { First, Next, Close };

template <MoveKind K>
RKScriptStatus& Move(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue*, int32_t,
                     const RKScriptValue& thisValue)
{
    PLXScriptFileObject* file = FileOf(thisValue);
    if (!file)
        return Nothing(status);
    if (PLXTextFileManager* files = PLXScriptFileObject::Files()) {
        const char* name = file->GetName().GetText();
        switch (K) {
        case MoveKind::First: files->GotoFirstLine(name); break;
        case MoveKind::Next: files->GotoNextLine(name); break;
        case MoveKind::Close: files->Close(name); break;
        }
    }
    if (K == MoveKind::Close)
        file->ForgetName();
    return Done(status);
}

RKScriptStatus& EndOfFile(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                          const RKScriptValue& thisValue)
{
    PLXScriptFileObject* file = FileOf(thisValue);
    if (!file)
        return Nothing(status);
    PLXTextFileManager* files = PLXScriptFileObject::Files();
    const bool atEnd = !files || files->EndOfFile(file->GetName().GetText());
    return Answer(status, context, RKScriptValue::MakeBoolean(atEnd));
}

RKScriptStatus& ToString(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                         const RKScriptValue& thisValue)
{
    if (!FileOf(thisValue))
        return Nothing(status);
    return Answer(status, context, RKScriptValue("[FileObject]"));
}

} // namespace PLXScriptFileCalls

const PLXScriptMethodEntry PLXScriptFileObject::MethodTable[] = {
    {"Read", PLXScriptFileCalls::Read<PLXScriptFileCalls::ReadKind::All>, 0, 426},
    {"ReadLine", PLXScriptFileCalls::Read<PLXScriptFileCalls::ReadKind::Line>, 0, 428},
    {"ReadField", PLXScriptFileCalls::Read<PLXScriptFileCalls::ReadKind::Field>, 0, 549},
    {"Write", PLXScriptFileCalls::Write<PLXScriptFileCalls::WriteKind::Text>, 0, 429},
    {"WriteLine", PLXScriptFileCalls::Write<PLXScriptFileCalls::WriteKind::Line>, 0, 430},
    {"WriteField", PLXScriptFileCalls::Write<PLXScriptFileCalls::WriteKind::Field>, 0, 550},
    {"GotoFirstLine", PLXScriptFileCalls::Move<PLXScriptFileCalls::MoveKind::First>, 0, 431},
    {"GotoNextLine", PLXScriptFileCalls::Move<PLXScriptFileCalls::MoveKind::Next>, 0, 432},
    {"Close", PLXScriptFileCalls::Move<PLXScriptFileCalls::MoveKind::Close>, 0, 433},
    {"EndOfFile", PLXScriptFileCalls::EndOfFile, 0, 636},
    {"toString", PLXScriptFileCalls::ToString, 0, 675},
    {nullptr, nullptr, 0, 0},
};

PLXScriptFileObject::~PLXScriptFileObject() = default;

void PLXScriptFileObject::FinalRelease()
{
    delete this;
}

RKScriptObject* PLXScriptFileObject::GetPrototype()
{
    return GetApplicationPrototype(kScriptClass);
}

PLXScriptPrototypeObject* PLXScriptFileObject::CreatePrototype()
{
    return new PLXScriptPrototypeObject({MethodTable, PLXScriptEventHandler::MethodTable});
}

PLXTextFileManager* PLXScriptFileObject::Files()
{
    PLXPlayer* player = PLXPlayer::GetCurrentPlayer();
    return player ? player->GetTextFileManager() : nullptr;
}

bool PLXScriptFileObject::Open(const char* name, bool create, bool readOnly)
{
    m_name = name ? name : "";
    PLXTextFileManager* files = Files();
    return files && files->OpenForScript(m_name.GetText(), create, readOnly) && files->Find(m_name.GetText());
}
