#include "PLXCommon/Actions/PLXPrinterAction.h"

#include <cstring>

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Files/PLXString.h"
#include "PLXCommon/Objects/PLXActionReceiver.h"
#include "PLXCommon/Player/PLXPlayer.h"

PLXPrinterAction::PLXPrinterAction(const PLXPrinterAction& other)
    : PLXObjectAction(other), IPLXPrinterAction(), m_object(other.m_object), m_flags(other.m_flags),
      m_fileName(other.m_fileName), m_fileFolder(other.m_fileFolder), m_temporaryFolder(other.m_temporaryFolder),
      m_resolution(other.m_resolution), m_pagesPerSheet(other.m_pagesPerSheet), m_host(nullptr)
{
    std::memcpy(m_margins, other.m_margins, sizeof m_margins);
}

void PLXPrinterAction::SetMargins(float left, float top, float right, float bottom)
{
    m_margins[0] = left;
    m_margins[1] = top;
    m_margins[2] = right;
    m_margins[3] = bottom;
}

void PLXPrinterAction::Read(RKFolderFile& file)
{
    using R = PLXFieldReader;
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    ReadActionFields(file);
    m_object = R::Or([&] { return R::Code(file); }, PLXObjectCode(0, 0, 0));
    m_flags = R::Or([&] { return R::U32(file); }, kDefaultFlags);
    m_fileName = R::Or(
        [&] {
            RKString name;
            PLXString::Read(file, name);
            return name;
        },
        RKString(""));
    m_fileFolder = R::Or([&] { return R::U8(file); }, uint8_t(0));
    m_temporaryFolder = R::Or([&] { return R::U8(file); }, uint8_t(0));
    m_resolution = R::Or([&] { return R::I32(file); }, int32_t(0));
    for (float& m : m_margins)
        m = R::Or(
            [&] {
                const uint32_t bits = R::U32(file);
                float f;
                std::memcpy(&f, &bits, 4);
                return f;
            },
            2.54f);
    m_pagesPerSheet = R::Or([&] { return R::I32(file); }, int32_t(2));
}

int32_t PLXPrinterAction::Attach(PLXActionHost* host)
{
    m_host = host;
    return PLXObjectAction::Attach(host);
}

void PLXPrinterAction::Detach(PLXActionHost* host)
{
    (void)host;
    m_host = nullptr;
}

int32_t PLXPrinterAction::Execute(PLXActionNotifyCallback* callback, int32_t flag)
{
    (void)callback;
    (void)flag;
    if (!m_host)
        return 2;
    auto* player = dynamic_cast<PLXPlayer*>(PLXApp::GetCurrent());
    if (PLXActionReceiver* printer = player ? player->GetPrinterReceiver() : nullptr)
        printer->ReceiveAction(this, nullptr);
    return 1;
}

bool PLXPrinterAction::IsEqual(PLXActionListEntry* other)
{
    auto* o = dynamic_cast<PLXPrinterAction*>(other);
    return o && PLXObjectAction::Equals(o) && m_object == o->m_object && m_fileName == o->m_fileName &&
           m_flags == o->m_flags && m_fileFolder == o->m_fileFolder && m_temporaryFolder == o->m_temporaryFolder;
}
