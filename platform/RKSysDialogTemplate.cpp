#include "platform/RKSysDialogTemplate.h"

#include <map>
#include <mutex>
#include <utility>

namespace RKSysDialogTemplateImpl {
std::mutex& TemplateLock()
{
    static std::mutex lock;
    return lock;
}
std::map<std::pair<RKSysInstance, int32_t>, const RKSysDialogTemplate*>& Templates()
{
    static std::map<std::pair<RKSysInstance, int32_t>, const RKSysDialogTemplate*> templates;
    return templates;
}
} // namespace RKSysDialogTemplateImpl

void RKSysRegisterDialogTemplate(RKSysInstance module, int32_t id, const RKSysDialogTemplate* dialogTemplate)
{
    using namespace RKSysDialogTemplateImpl;
    std::lock_guard<std::mutex> lock(TemplateLock());
    Templates()[{module, id}] = dialogTemplate;
}

const RKSysDialogTemplate* RKSysFindDialogTemplate(RKSysInstance module, int32_t id)
{
    using namespace RKSysDialogTemplateImpl;
    std::lock_guard<std::mutex> lock(TemplateLock());
    auto found = Templates().find({module, id});
    return found == Templates().end() ? nullptr : found->second;
}
