#include "PLXCommon/Actions/PLXRegistryAction.h"

#include "PLXCommon/Actions/PLXActionHost.h"
#include "PLXCommon/Actions/PLXActionScope.h"
#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Publication/PLXPage.h"
#include "PLXCommon/Publication/PLXPageInstance.h"
#include "PLXCommon/Publication/PLXPublication.h"
#include "PLXCommon/Publication/PLXPublicationRegistryKey.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "platform/RKSysRegistry.h"
#include "rklib2/RKFile2/RKFolderFile.h"
#include "rklib2/RKUtil2/RKTrace.h"

PLXRegistryAction::PLXRegistryAction() : PLXActionListEntry(PLXObjectCode(3, 103, 0)) {}

PLXRegistryAction::PLXRegistryAction(const PLXObjectCode& code)
    : PLXActionListEntry(PLXObjectCode(code.kind, code.classId, 0))
{
}

PLXRegistryAction::PLXRegistryAction(const PLXRegistryAction& other)
    : PLXActionListEntry(other), m_operation(other.m_operation), m_variable(other.m_variable),
      m_valueName(other.m_valueName), m_text(other.m_text), m_fromVariable(other.m_fromVariable),
      m_allUsers(other.m_allUsers)
{
}

void PLXRegistryAction::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    m_operation = PLXFieldReader::U32(file);
    PLXString::Read(file, m_variable);
    PLXString::Read(file, m_valueName);
    PLXString::Read(file, m_text);
    m_fromVariable = PLXFieldReader::U8(file);
    m_allUsers = PLXFieldReader::U8(file);
}

bool PLXRegistryAction::Equals(PLXActionListEntry* other)
{
    auto* o = dynamic_cast<PLXRegistryAction*>(other);
    if (!o || o->GetOperation() != GetOperation() || !(o->m_valueName == m_valueName) ||
        o->m_fromVariable != m_fromVariable || o->m_allUsers != m_allUsers)
        return false;
    return m_fromVariable ? o->m_variable == m_variable : o->m_text == m_text;
}

int32_t PLXRegistryAction::Attach(PLXActionHost* host)
{
    m_host = host;
    return 0;
}

void PLXRegistryAction::Detach(PLXActionHost* host)
{
    m_host = nullptr;
    PLXActionListEntry::Detach(host);
}

int32_t PLXRegistryAction::Execute(PLXActionNotifyCallback*, int32_t)
{
    auto* instance = m_host ? dynamic_cast<PLXPageInstance*>(m_host->GetPageInstance()) : nullptr;
    PLXPage* page = instance ? instance->GetPage() : nullptr;
    if (!page) // a page object shows itself
        page = dynamic_cast<PLXPage*>(instance);
    PLXPublication* publication = page ? page->GetPublication() : nullptr;
    if (!publication)
        return 1;
    const RKString key = PLXPublicationRegistryKey::Of(*publication);
    const RKSysHKEY root = m_allUsers ? RK_HKEY_LOCAL_MACHINE : RK_HKEY_CURRENT_USER;
    PLXScriptGlobalObject* scope = PLXActionScope::Of(m_host);
    switch (GetOperation()) {
    case kWrite: {
        RKString text = m_text;
        if (m_fromVariable) {
            text = "";
            if (scope && scope->FindVariable(m_variable)) {
                RKScriptValue value;
                scope->GetVariable(m_variable, value);
                value.ToString(text);
            }
        }
        bool stored = false;
        if (m_valueName.GetLength() > 0) {
            RKSysHKEY handle = 0;
            if (RKSysRegCreateKey(root, key.GetText(), &handle) == RK_ERROR_SUCCESS) {
                stored = RKSysRegSetValueEx(handle, m_valueName.GetText(), RK_REG_SZ, text.GetText(),
                                            uint32_t(text.GetLength() + 1)) == RK_ERROR_SUCCESS;
                RKSysRegCloseKey(handle);
            }
        } else {
            stored = RKSysRegSetValue(root, key.GetText(), RK_REG_SZ, text.GetText(), uint32_t(text.GetLength())) ==
                     RK_ERROR_SUCCESS;
        }
        if (!stored)
            RKTRACE("Warning: registration database write failed for key '%s'.\n", key.GetText());
        break;
    }
    case kRead: {
        char buffer[kReadBuffer + 1];
        bool read = false;
        uint32_t size = kReadBuffer;
        if (m_valueName.GetLength() > 0) {
            RKSysHKEY handle = 0;
            if (RKSysRegCreateKey(root, key.GetText(), &handle) == RK_ERROR_SUCCESS) {
                read = RKSysRegQueryValueEx(handle, m_valueName.GetText(), nullptr, buffer, &size) ==
                       RK_ERROR_SUCCESS;
                RKSysRegCloseKey(handle);
            }
        } else {
            int32_t length = int32_t(kReadBuffer);
            read = RKSysRegQueryValue(root, key.GetText(), buffer, &length) == RK_ERROR_SUCCESS;
            size = uint32_t(length);
        }
        if (!read) {
            RKTRACE("Warning: registration database read failed for key '%s'.\n", key.GetText());
            break;
        }
        buffer[size < kReadBuffer ? size : kReadBuffer] = 0;
        // The value is text up to its first zero byte, whatever its type.
        if (scope)
            scope->SetVariable(m_variable, RKScriptValue(buffer));
        break;
    }
    case kDeleteValue: {
        RKSysHKEY handle = 0;
        bool deleted = false;
        if (RKSysRegOpenKeyEx(root, key.GetText(), 0, RK_KEY_ALL_ACCESS, &handle) == RK_ERROR_SUCCESS) {
            deleted = RKSysRegDeleteValue(handle, m_valueName.GetText()) == RK_ERROR_SUCCESS;
            RKSysRegCloseKey(handle);
        }
        if (!deleted)
            RKTRACE("Warning: registration database delete failed for key '%s'.\n", key.GetText());
        break;
    }
    case kDeleteAll: {
        RKString bookmarks = key;
        bookmarks.AppendPath("Bookmarks");
        RKSysRegDeleteKey(root, bookmarks.GetText());
        RKSysRegDeleteKey(root, key.GetText());
        break;
    }
    default:
        break;
    }
    return 1;
}
