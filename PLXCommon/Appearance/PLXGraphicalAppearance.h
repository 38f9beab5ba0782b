#pragma once
// One look of an object: its id, the id of the look it inherits from (0 for
// none) and the elements it holds, in stored order. Owns its elements.
#include <cstdint>
#include <functional>
#include <vector>

#include "PLXCommon/Appearance/PLXAppearanceElement.h"
#include "PLXCommon/Objects/PLXFileDataObject.h"

class PLXGraphicalAppearance : public PLXFileDataObject {
public:
    static constexpr int16_t kKind = 3;
    static constexpr int16_t kClassId = 34;

    PLXGraphicalAppearance();
    PLXGraphicalAppearance(int32_t id, int32_t parentId);
    PLXGraphicalAppearance(const PLXGraphicalAppearance& other);
    ~PLXGraphicalAppearance() override;

    void Read(RKFolderFile& file) override;
    virtual PLXGraphicalAppearance* Clone() const { return new PLXGraphicalAppearance(*this); }

    // The element whose object code equals the code, from the head; with
    // create set and none found, a new one from the class registry is
    // appended (null when the registry makes no appearance element).
    PLXAppearanceElement* FindElement(const PLXObjectCode& code, bool create = false);
    PLXAppearanceElement* FindElement(int16_t classId, bool create = false)
    {
        return FindElement(PLXObjectCode(PLXAppearanceElement::kKind, classId, 0), create);
    }

    int32_t GetId() const { return m_id; }
    int32_t GetParentId() const { return m_parentId; }
    const std::vector<PLXAppearanceElement*>& GetElements() const { return m_elements; }
    // Takes ownership; appended at the tail.
    void AddElement(PLXAppearanceElement* element);
    void DeleteElements();

    // The element of the code in the appearance or along its parents: each
    // parent id is resolved by the lookup (null: not found); parent id 0 ends
    // the search, and a cycle of parent ids ends it too.
    using Lookup = std::function<PLXGraphicalAppearance*(int32_t id)>;
    static PLXAppearanceElement* FindInherited(PLXGraphicalAppearance* start, const PLXObjectCode& code,
                                               const Lookup& lookup);

private:
    std::vector<PLXAppearanceElement*> m_elements;
    int32_t m_id = -1;
    int32_t m_parentId = -1;
};
