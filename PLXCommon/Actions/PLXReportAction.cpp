#include "PLXCommon/Actions/PLXReportAction.h"

#include <string>

#include "PLXCommon/Actions/PLXActionHost.h"
#include "PLXCommon/Actions/PLXActionScope.h"
#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Player/PLXPlayer.h"
#include "PLXCommon/Player/PLXReportFiles.h"
#include "PLXCommon/Publication/PLXPageInstance.h"
#include "PLXCommon/Script/PLXScriptVariableSubstitution.h"
#include "PLXCommon/View/PLXView.h"
#include "rklib2/RKFile2/RKFolderFile.h"

PLXReportAction::PLXReportAction() : PLXActionListEntry(PLXObjectCode(3, 125, 0)) {}

PLXReportAction::PLXReportAction(const PLXObjectCode& code)
    : PLXActionListEntry(PLXObjectCode(code.kind, code.classId, 0))
{
}

PLXReportAction::PLXReportAction(const PLXReportAction& other)
    : PLXActionListEntry(other), m_command(other.m_command), m_text(other.m_text), m_append(other.m_append),
      m_formatText(other.m_formatText), m_useFormat(other.m_useFormat), m_number(other.m_number),
      m_substitute(other.m_substitute), m_option(other.m_option)
{
}

void PLXReportAction::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    const auto flag = [&](uint8_t missing) { return PLXFieldReader::Or([&] { return PLXFieldReader::U8(file); }, missing); };
    m_command = PLXFieldReader::Or([&] { return PLXFieldReader::I32(file); }, int32_t(kWrite));
    m_text = "";
    m_formatText = "";
    m_append = 1;
    m_useFormat = 0;
    if (m_command == kOpen) {
        PLXString::Read(file, m_text);
        m_append = flag(1);
        PLXString::Read(file, m_formatText);
        m_useFormat = flag(0);
    } else if (m_command == kWrite) {
        PLXString::Read(file, m_text);
    }
    m_number = PLXFieldReader::Or([&] { return PLXFieldReader::I32(file); }, 0);
    m_substitute = flag(1);
    m_option = flag(1);
}

bool PLXReportAction::Equals(PLXActionListEntry* other)
{
    auto* o = dynamic_cast<PLXReportAction*>(other);
    if (!o || o->m_command != m_command || o->m_number != m_number)
        return false;
    if (m_command == kOpen)
        return o->m_append == m_append && o->m_text == m_text && o->m_useFormat == m_useFormat &&
               o->m_formatText == m_formatText;
    if (m_command == kWrite)
        return o->m_text == m_text;
    return true;
}

int32_t PLXReportAction::Attach(PLXActionHost* host)
{
    m_host = host;
    return 0;
}

void PLXReportAction::Detach(PLXActionHost* host)
{
    m_host = nullptr;
    PLXActionListEntry::Detach(host);
}

int32_t PLXReportAction::Execute(PLXActionNotifyCallback*, int32_t)
{
    if (!m_host)
        return 2;
    PLXScriptGlobalObject* scope = PLXActionScope::Of(m_host);
    PLXPlayer* player = PLXPlayer::GetCurrentPlayer();
    PLXReportFiles* reports = player ? player->GetReportFiles(true) : nullptr;
    if (!reports)
        return 1;
    switch (m_command) {
    case kOpen: {
        // Values from the reader's text stay one name: no folder, no drive.
        RKString name = m_text;
        PLXScriptVariableSubstitution::SubstituteFileName(name, scope);
        const char* format = m_useFormat && m_formatText.GetLength() > 0 ? m_formatText.GetText() : nullptr;
        auto* instance = dynamic_cast<PLXPageInstance*>(m_host->GetPageInstance());
        PLXView* view = instance ? instance->GetInstanceView() : nullptr;
        // The report files make the writing check themselves.
        reports->SetFile(m_number, name.GetText(), m_append != 0, format, view ? view->GetWindow() : 0);
        break;
    }
    case kWrite: {
        RKString line = m_text;
        if (m_substitute)
            PLXScriptVariableSubstitution::Substitute(line, scope, m_option != 0);
        if (line.GetLength() == 0 || line.GetText()[line.GetLength() - 1] != '\n')
            line += "\n";
        reports->WriteString(m_number, line.GetText());
        break;
    }
    case kClose:
        reports->Close(m_number);
        break;
    default:
        break;
    }
    return 1;
}
