#pragma once
// The stored settings of one page: background colour, rectangle, name,
// timed advance, flags, master page, events, the variables it uses and the
// DVD blocks the player carries unchanged. The appearance elements of the
// page background (background, image, border, texture) are the appearance
// layer's records; the transitions are passed over, so every later field
// still reads.
#include <cstdint>
#include <memory>
#include <vector>

#include "PLXCommon/Actions/PLXEventList.h"
#include "PLXCommon/Appearance/PLXBackgroundAppearance.h"
#include "PLXCommon/Appearance/PLXBorderAppearance.h"
#include "PLXCommon/Appearance/PLXImageAppearance.h"
#include "PLXCommon/Appearance/PLXTextureElement.h"
#include "PLXCommon/Appearance/PLXTransitionsInfo.h"
#include "PLXCommon/Objects/PLXRecursiveObjectContainer.h"
#include "PLXCommon/Objects/PLXTreeStamp.h"
#include "PLXCommon/Publication/PLXVariablesUsedList.h"
#include "PLXCommon/Resources/PLXResourceIdentifier.h"
#include "rklib2/RKUtil2/RKRect.h"

class PLXPageProperties : public PLXRecursiveObjectContainer::PLXRecursiveObjectContainerProperties {
public:
    static constexpr uint32_t kTagVideo = 0x56445644; // "DVDV"
    static constexpr uint32_t kTagMenu = 0x4D445644;  // "DVDM"
    enum ElementFlags : uint8_t {
        kBackground = 0x01, kImage = 0x02, kBorder = 0x04, kTransitions = 0x08, kVariables = 0x10, kTexture = 0x20,
    };
    // Damage, not a real list: longer DVD lists are refused.
    static constexpr uint32_t kMaxDvdValues = 0x100000;

    // The master flag. The publication keeps a flat list of its pages for
    // navigation, so setting the flag marks the trees as changed.
    class MasterFlag {
    public:
        MasterFlag() = default;
        MasterFlag(const MasterFlag& other) : m_on(other.m_on) {}
        MasterFlag& operator=(bool on)
        {
            m_on = on;
            PLXTreeStamp::Touch();
            return *this;
        }
        MasterFlag& operator=(const MasterFlag& other) { return *this = other.m_on; }
        operator bool() const { return m_on; }

    private:
        bool m_on = false;
    };

    PLXPageProperties();
    PLXPageProperties(const PLXPageProperties& other);
    void Read(RKFolderFile& file) override;
    PLXObjectProperties* Clone() const override { return new PLXPageProperties(*this); }
    void CopyFrom(const PLXObjectProperties& other) override;

    int32_t backgroundColour = -1;
    RKRect rect = RKRect(0, 0, -1, -1);
    PLXString name;
    int32_t advanceDelay = -1;
    PLXObjectCode advanceTarget;
    uint8_t pageFlags = 0;
    uint8_t elementFlags = 0; // which element records the page had
    MasterFlag masterPage;
    bool masterObjectsActive = false;
    PLXObjectCode masterCode = PLXObjectCode::Zero();
    std::unique_ptr<PLXVariablesUsedList> variables;
    // Each null when none is stored.
    std::unique_ptr<PLXBackgroundAppearance> background;
    std::unique_ptr<PLXImageAppearance> image;
    std::unique_ptr<PLXBorderAppearance> border;
    std::unique_ptr<PLXTextureElement> texture;
    std::unique_ptr<PLXTransitionsInfo> transitions; // null: none stored
    uint32_t dvdTag = 0;
    PLXResourceIdentifier dvdVideoResource;
    PLXObjectCode dvdVideoCode = PLXObjectCode(0, 0, 8);
    uint8_t dvdVideoFlag = 1;
    uint32_t dvdMenuValue1 = 0xFF00;
    PLXResourceIdentifier dvdMenuResource;
    uint32_t dvdMenuValue2 = 15000;
    uint8_t dvdMenuFlag = 0;
    uint32_t pageValue = 0;
    std::vector<uint32_t> dvdVideoList;

    PLXEventList& GetEventList() { return m_events; }

private:
    PLXEventList m_events;
};
