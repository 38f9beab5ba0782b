#include "PLXCommon/Actions/PLXClipboardAction.h"

#include <cstring>
#include <string>

#include "PLXCommon/Actions/PLXActionHost.h"
#include "PLXCommon/Actions/PLXActionScope.h"
#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Objects/PLXObject.h"
#include "PLXCommon/Publication/PLXPage.h"
#include "PLXCommon/Publication/PLXPageInstance.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/View/PLXView.h"
#include "platform/RKSysClipboard.h"
#include "platform/RKSysGlobalMemory.h"
#include "rklib2/RKFile2/RKFolderFile.h"

namespace PLXClipboardActionDetail {

RKSysHWND OwnerOf(PLXRecursiveObjectContainer* instance)
{
    PLXView* view = instance ? instance->GetInstanceView() : nullptr;
    return view ? view->GetWindow() : 0;
}

// Places the block as the only clipboard data; a block not placed is freed.
void Place(RKSysHWND owner, uint32_t format, RKSysHGLOBAL block)
{
    if (RKSysOpenClipboard(owner)) {
        RKSysEmptyClipboard();
        const bool placed = RKSysSetClipboardData(format, block) != nullptr;
        RKSysCloseClipboard();
        if (placed)
            return;
    }
    RKSysGlobalFree(block);
}

// The clipboard's text, up to its first zero byte or the end of its block
// (text from other programs need not end in one); false without text.
bool PasteText(RKSysHWND owner, std::string& text)
{
    if (!RKSysIsClipboardFormatAvailable(RK_CF_TEXT) || !RKSysOpenClipboard(owner))
        return false;
    bool got = false;
    if (RKSysHGLOBAL block = RKSysGetClipboardData(RK_CF_TEXT)) {
        const size_t size = RKSysGlobalSize(block);
        if (const auto* bytes = static_cast<const char*>(RKSysGlobalLock(block))) {
            const void* end = size ? std::memchr(bytes, 0, size) : nullptr;
            text.assign(bytes, end ? size_t(static_cast<const char*>(end) - bytes) : size);
            RKSysGlobalUnlock(block);
            got = true;
        }
    }
    RKSysCloseClipboard();
    return got;
}

} // namespace PLXClipboardActionDetail

bool PLXClipboardAction::ReadClipboardText(RKSysHWND owner, std::string& text)
{
    return PLXClipboardActionDetail::PasteText(owner, text);
}

PLXClipboardAction::PLXClipboardAction() : PLXActionListEntry(PLXObjectCode(3, 116, 0)) {}

PLXClipboardAction::PLXClipboardAction(const PLXObjectCode& code)
    : PLXActionListEntry(PLXObjectCode(code.kind, code.classId, 0))
{
}

PLXClipboardAction::PLXClipboardAction(const PLXClipboardAction& other)
    : PLXActionListEntry(other), m_operation(other.m_operation), m_object(other.m_object),
      m_objectFlag(other.m_objectFlag), m_variable(other.m_variable)
{
}

void PLXClipboardAction::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    m_operation = PLXFieldReader::Or([&] { return PLXFieldReader::I32(file); }, int32_t(kCopyObject));
    m_object = PLXObjectCode(0, 0, 0);
    m_objectFlag = 1;
    m_variable = "";
    if (m_operation == kCopyObject) {
        m_object = PLXFieldReader::Or([&] { return PLXFieldReader::Code(file); }, PLXObjectCode(0, 0, 0));
        m_objectFlag = PLXFieldReader::Or([&] { return PLXFieldReader::U8(file); }, uint8_t(1));
    } else if (m_operation != kCopyPage) {
        PLXString::Read(file, m_variable);
    }
}

bool PLXClipboardAction::Equals(PLXActionListEntry* other)
{
    auto* o = dynamic_cast<PLXClipboardAction*>(other);
    if (!o || o->m_operation != m_operation)
        return false;
    if (m_operation == kCopyObject)
        return o->m_object == m_object && o->m_objectFlag == m_objectFlag;
    if (m_operation == kCopyPage)
        return true;
    return o->m_variable == m_variable;
}

int32_t PLXClipboardAction::Attach(PLXActionHost* host)
{
    m_host = host;
    return 0;
}

void PLXClipboardAction::Detach(PLXActionHost* host)
{
    m_host = nullptr;
    PLXActionListEntry::Detach(host);
}

int32_t PLXClipboardAction::Execute(PLXActionNotifyCallback*, int32_t)
{
    using namespace PLXClipboardActionDetail;
    if (!m_host)
        return 2;
    PLXRecursiveObjectContainer* instance = m_host->GetPageInstance();
    PLXScriptGlobalObject* scope = PLXActionScope::Of(m_host);
    switch (m_operation) {
    case kCopyObject:
        if (auto* object = dynamic_cast<PLXObject*>(instance ? instance->FindChildByCode(m_object, true) : nullptr))
            object->CopyToClipboard(m_objectFlag != 0);
        break;
    case kCopyVariable: {
        RKScriptValue* found = scope ? scope->FindVariable(m_variable) : nullptr;
        if (!found)
            break;
        RKString text;
        found->ToString(text);
        RKSysHGLOBAL block = RKSysGlobalAlloc(RK_GMEM_MOVEABLE, size_t(text.GetLength()) + 1);
        if (!block)
            break;
        if (void* bytes = RKSysGlobalLock(block)) {
            std::memcpy(bytes, text.GetText(), size_t(text.GetLength()) + 1);
            RKSysGlobalUnlock(block);
            Place(OwnerOf(instance), RK_CF_TEXT, block);
        } else {
            RKSysGlobalFree(block);
        }
        break;
    }
    case kCopyPage: {
        auto* shown = dynamic_cast<PLXPageInstance*>(instance);
        PLXPage* page = shown ? shown->GetPage() : nullptr;
        if (!page)
            page = dynamic_cast<PLXPage*>(shown);
        if (page)
            page->CopyPictureToClipboard(shown);
        break;
    }
    case kPasteText: {
        std::string text;
        if (scope && PasteText(OwnerOf(instance), text))
            scope->SetVariable(m_variable, RKScriptValue(text.c_str(), int32_t(text.size())));
        break;
    }
    default:
        break;
    }
    return 1;
}
