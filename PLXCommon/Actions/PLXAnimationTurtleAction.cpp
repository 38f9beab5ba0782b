#include "PLXCommon/Actions/PLXAnimationTurtleAction.h"

#include "PLXCommon/Actions/PLXActionHost.h"
#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Objects/PLXGraphicalObject.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFolderFile.h"
#include "rklib2/RKUtil2/RKTrace.h"

void PLXAnimationTurtleAction::AddCommand(int32_t code, const std::array<int32_t, 7>& values)
{
    Command c;
    c.code = code;
    c.values = values;
    c.values[5] = c.values[5] != 0;
    m_commands.push_back(c);
}

void PLXAnimationTurtleAction::Read(RKFolderFile& file)
{
    using R = PLXFieldReader;
    m_commands.clear();
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    ReadCommon(file);
    const uint32_t count = R::Or([&] { return R::U32(file); }, 0u);
    // A count past the record's end keeps the commands that are there; a
    // command cut short keeps the defaults of its missing values.
    for (uint32_t i = 0; i < count; ++i) {
        std::array<int32_t, 7> values{};
        int32_t code = 0;
        try {
            code = R::I32(file);
        } catch (const RKFileNonFatalException&) {
            break;
        }
        for (int32_t& v : values)
            v = R::Or([&] { return R::I32(file); }, 0);
        AddCommand(code, values);
    }
}

bool PLXAnimationTurtleAction::Equals(PLXActionListEntry* other)
{
    auto* o = dynamic_cast<PLXAnimationTurtleAction*>(other);
    return o && o->m_commands == m_commands && PLXAnimationAction::Equals(other);
}

int32_t PLXAnimationTurtleAction::Attach(PLXActionHost* host)
{
    if (!dynamic_cast<PLXGraphicalObject*>(host))
        return 0;
    const PLXObjectCode self = host->GetHostObjectCode();
    SetTarget(self);
    RKTRACE("Object Code (%d, %d, %d)\n", int(self.kind), int(self.classId), int(self.uniqueNumber));
    return PLXAnimationAction::Attach(host);
}
