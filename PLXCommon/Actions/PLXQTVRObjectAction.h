#pragma once
// Sent to a panorama: pan (340), tilt (341) or field of view (342) to the
// value, or by it when the absolute flag is 0. Angles are in degrees.
#include <cstdint>

#include "PLXCommon/Actions/PLXObjectAction.h"

class PLXQTVRObjectAction : public PLXObjectAction {
public:
    static constexpr int32_t kPan = 340;
    static constexpr int32_t kTilt = 341;
    static constexpr int32_t kFieldOfView = 342;

    PLXQTVRObjectAction() : PLXQTVRObjectAction(PLXObjectCode(3, 74, 0)) {}
    explicit PLXQTVRObjectAction(const PLXObjectCode& classCode) : PLXObjectAction(classCode) {}
    PLXQTVRObjectAction(const PLXQTVRObjectAction& other) = default;

    void Read(RKFolderFile& file) override;
    // Equals stays the object action's; this compares the stored fields too.
    bool IsEqual(PLXActionListEntry* other);
    PLXActionListEntry* Clone() override { return new PLXQTVRObjectAction(*this); }

    float GetValue() const { return m_value; }
    void SetValue(float v) { m_value = v; }
    bool IsAbsolute() const { return m_absolute != 0.0f; }
    void SetAbsolute(float flag) { m_absolute = flag; }

private:
    float m_value = 0.0f;
    float m_absolute = 0.0f;
};
