#include "PLXCommon/Actions/PLXFileAction.h"

#include "PLXCommon/Actions/PLXActionHost.h"
#include "PLXCommon/Actions/PLXActionScope.h"
#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Player/PLXPlayer.h"
#include "PLXCommon/Script/PLXScriptVariableSubstitution.h"
#include "rklib2/RKFile2/RKFolderFile.h"

PLXFileAction::PLXFileAction() : PLXActionListEntry(PLXObjectCode(3, 102, 0)) {}

PLXFileAction::PLXFileAction(const PLXObjectCode& code) : PLXActionListEntry(PLXObjectCode(code.kind, code.classId, 0))
{
}

PLXFileAction::PLXFileAction(const PLXFileAction& other)
    : PLXActionListEntry(other), m_operation(other.m_operation), m_variable(other.m_variable),
      m_writeMode(other.m_writeMode), m_newLine(other.m_newLine), m_comma(other.m_comma), m_quote(other.m_quote),
      m_fileName(other.m_fileName), m_scrambled(other.m_scrambled), m_password(other.m_password),
      m_text(other.m_text), m_tempFolder(other.m_tempFolder), m_substitute(other.m_substitute),
      m_nested(other.m_nested)
{
}

void PLXFileAction::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    const auto flag = [&](uint8_t missing) { return PLXFieldReader::Or([&] { return PLXFieldReader::U8(file); }, missing); };
    m_operation = PLXFieldReader::U32(file);
    PLXString::Read(file, m_variable);
    m_writeMode = PLXFieldReader::U32(file);
    m_newLine = PLXFieldReader::U8(file);
    m_comma = PLXFieldReader::U8(file);
    m_quote = PLXFieldReader::U8(file);
    PLXString::Read(file, m_fileName);
    m_scrambled = flag(0);
    PLXString::Read(file, m_password);
    PLXString::Read(file, m_text);
    m_tempFolder = flag(0);
    m_substitute = flag(1);
    m_nested = flag(1);
}

bool PLXFileAction::Equals(PLXActionListEntry* other)
{
    auto* o = dynamic_cast<PLXFileAction*>(other);
    return o && o->GetOperation() == GetOperation() && o->m_variable == m_variable && o->m_newLine == m_newLine &&
           o->m_comma == m_comma && o->m_quote == m_quote && o->m_fileName == m_fileName;
}

int32_t PLXFileAction::Attach(PLXActionHost* host)
{
    m_host = host;
    return 0;
}

void PLXFileAction::Detach(PLXActionHost* host)
{
    m_host = nullptr;
    PLXActionListEntry::Detach(host);
}

PLXTextFileManager::FileAction PLXFileAction::MakeRequest(PLXScriptGlobalObject* scope) const
{
    PLXTextFileManager::FileAction request;
    request.code = int32_t(m_operation);
    request.fileName = m_fileName;
    PLXScriptVariableSubstitution::Substitute(request.fileName, scope, false);
    request.tempFolder = m_tempFolder != 0;
    request.writeMode = int32_t(m_writeMode);
    request.lineEndBefore = m_newLine != 0;
    request.comma = m_comma != 0;
    request.quote = m_quote != 0;
    request.scramble = m_scrambled != 0;
    request.password = m_password;
    request.variable = m_variable;
    request.text = m_text;
    request.substitute = m_substitute != 0;
    request.nestedSubstitution = m_nested != 0;
    return request;
}

int32_t PLXFileAction::Execute(PLXActionNotifyCallback*, int32_t)
{
    PLXPlayer* player = PLXPlayer::GetCurrentPlayer();
    PLXTextFileManager* files = player ? player->GetTextFileManager() : nullptr;
    if (files && m_host) {
        PLXScriptGlobalObject* scope = PLXActionScope::Of(m_host);
        files->OnFileAction(MakeRequest(scope), scope);
    }
    return 1;
}
