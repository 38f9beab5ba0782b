#include "PLXCommon/Publication/PLXVariablesUsedList.h"

#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Files/PLXRecordBytes.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXScriptStandardArrayInstance.h"
#include "rklib2/RKFile2/RKFileBytes.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFolderFile.h"

void PLXVariablesUsedList::ReadObject(PLXFile& file)
{
    Clear();
    PLXFolderScope scope(file);
    scope.OpenNext();
    uint32_t count = 0;
    uint8_t b[4];
    try {
        file.ReadField(b, 4);
        count = RKFileBytes::Get32(b);
    } catch (const RKFileNonFatalException&) {
        return;
    }
    const uint32_t v = file.GetVersion();
    try {
        // Missing fields of an entry take defaults, so a count larger than
        // the record would run on long after the data: the end of the
        // record's bytes ends the list.
        for (uint32_t i = 0; i < count && PLXRecordBytes::Left(file) > 0; ++i) {
            Entry e;
            PLXString::Read(file, e.name);
            e.value.Read(file);
            if (v > 0x0500001B) {
                try {
                    file.Read(&e.retain, 1);
                } catch (const RKFileNonFatalException&) {
                    e.retain = 0;
                }
            }
            if (v > 0x0500001C) {
                try {
                    file.Read(&e.second, 1);
                } catch (const RKFileNonFatalException&) {
                    e.second = 0;
                }
            }
            m_entries.push_back(std::move(e));
        }
    } catch (const RKFileNonFatalException&) {
    }
}

void PLXVariablesUsedList::ApplyToScope(PLXScriptGlobalObject* scope, bool retain) const
{
    if (!scope)
        return;
    for (const Entry& e : m_entries) {
        if (retain && e.retain)
            continue;
        if (e.value.GetKind() == RKScriptKindNull) {
            RKScriptValue array(new PLXScriptStandardArrayInstance(e.name));
            scope->DefineVariable(e.name, array);
        } else {
            scope->DefineVariable(e.name, e.value);
        }
    }
}
