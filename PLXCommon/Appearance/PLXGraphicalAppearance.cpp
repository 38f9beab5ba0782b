#include "PLXCommon/Appearance/PLXGraphicalAppearance.h"

#include <memory>
#include <unordered_set>

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXCommon/Objects/PLXObjectCodeWalk.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFolderFile.h"
#include "rklib2/RKUtil2/RKCachedCast.h"

namespace PLXGraphicalAppearanceReg {
PLXCodedObject* Make(uint32_t, uint32_t) { return new PLXGraphicalAppearance(); }
const PLXClassRegistration g_reg(PLXGraphicalAppearance::kKind, PLXGraphicalAppearance::kClassId, &Make);
} // namespace PLXGraphicalAppearanceReg

PLXGraphicalAppearance::PLXGraphicalAppearance() : PLXGraphicalAppearance(-1, -1) {}

PLXGraphicalAppearance::PLXGraphicalAppearance(int32_t id, int32_t parentId)
    : PLXFileDataObject(kKind, kClassId), m_id(id), m_parentId(parentId)
{
}

PLXGraphicalAppearance::PLXGraphicalAppearance(const PLXGraphicalAppearance& other)
    : PLXFileDataObject(other), m_id(other.m_id), m_parentId(other.m_parentId)
{
    m_elements.reserve(other.m_elements.size());
    for (PLXAppearanceElement* e : other.m_elements)
        m_elements.push_back(e->Clone());
}

PLXGraphicalAppearance::~PLXGraphicalAppearance() { DeleteElements(); }

void PLXGraphicalAppearance::DeleteElements()
{
    for (PLXAppearanceElement* e : m_elements)
        delete e;
    m_elements.clear();
}

void PLXGraphicalAppearance::AddElement(PLXAppearanceElement* element)
{
    if (element)
        m_elements.push_back(element);
}

PLXAppearanceElement* PLXGraphicalAppearance::FindElement(const PLXObjectCode& code, bool create)
{
    for (PLXAppearanceElement* e : m_elements)
        if (e->GetObjectCode() == code)
            return e;
    if (!create)
        return nullptr;
    std::unique_ptr<PLXCodedObject> made(PLXClassRegistry::Instance().Create(code));
    auto* element = dynamic_cast<PLXAppearanceElement*>(made.get());
    if (!element)
        return nullptr;
    made.release();
    m_elements.push_back(element);
    return element;
}

void PLXGraphicalAppearance::Read(RKFolderFile& file)
{
    DeleteElements();
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(PLXObjectCode(kKind, kClassId, 0));
    m_id = PLXFieldReader::I32(file);
    m_parentId = PLXFieldReader::I32(file);
    // Room for the usual few elements at once, not grown one by one.
    m_elements.reserve(4);
    PLXObjectCode code;
    for (int32_t more = PLXObjectCodeWalk::FindFirstObjectCode(file, code, 4); more;
         more = PLXObjectCodeWalk::FindNextObjectCode(file, code, 4)) {
        if (code.IsNull())
            continue;
        std::unique_ptr<PLXCodedObject> object(PLXClassRegistry::Instance().Create(code));
        auto* data = RKCachedCast<PLXFileDataObject>(object.get());
        if (!data)
            continue; // no class for the code: passed over
        try {
            data->Read(file);
        } catch (const RKFileNonFatalException&) {
            file.AddUse();
            continue;
        }
        if (!data->IsValid()) {
            file.AddUse();
            continue;
        }
        if (auto* element = RKCachedCast<PLXAppearanceElement>(data)) {
            object.release();
            m_elements.push_back(element);
        }
    }
}

PLXAppearanceElement* PLXGraphicalAppearance::FindInherited(PLXGraphicalAppearance* start, const PLXObjectCode& code,
                                                            const Lookup& lookup)
{
    // Chains are short: the first looks met are kept in a small array, any
    // past it in a set, so that a lookup allocates nothing.
    constexpr size_t kInline = 16;
    const PLXGraphicalAppearance* first[kInline];
    size_t count = 0;
    std::unordered_set<const PLXGraphicalAppearance*> more;
    auto firstVisit = [&](const PLXGraphicalAppearance* a) {
        for (size_t i = 0; i < count; ++i)
            if (first[i] == a)
                return false;
        if (count < kInline) {
            first[count++] = a;
            return true;
        }
        return more.insert(a).second;
    };
    for (PLXGraphicalAppearance* a = start; a && firstVisit(a);) {
        if (PLXAppearanceElement* e = a->FindElement(code, false))
            return e;
        if (a->GetParentId() == 0 || !lookup)
            return nullptr;
        a = lookup(a->GetParentId());
    }
    return nullptr;
}
