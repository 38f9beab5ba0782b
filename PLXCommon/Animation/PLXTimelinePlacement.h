#pragma once
// One key of a movie child's score: from its frame on the child is shown
// with the display transform (kind 0) or hidden (kind 1). Counted; holds a
// counted reference back to the instance whose list holds it.
#include <cstdint>

#include "PLXCommon/Objects/PLXDisplayData.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKReferenceClass2.h"

class PLXTimelineObjectInstance;
class RKFolderFile;

class PLXTimelinePlacement : public RKReferenceClass2 {
public:
    enum : int32_t { kShown = 0, kHidden = 1 };

    PLXTimelinePlacement();
    // Every field, owner and serial number included.
    PLXTimelinePlacement(const PLXTimelinePlacement& other);
    PLXTimelinePlacement& operator=(const PLXTimelinePlacement&) = delete;
    ~PLXTimelinePlacement() override;

    // Every field but the serial number.
    void Assign(const PLXTimelinePlacement& other);

    virtual void Read(RKFolderFile& file);
    virtual void Write(RKFolderFile& file) const;

    int32_t GetKind() const { return m_kind; }
    void SetKind(int32_t kind) { m_kind = kind; }
    int32_t GetFrame() const { return m_frame; }
    void SetFrame(int32_t frame) { m_frame = frame; }
    double GetValue() const { return m_value; }
    void SetValue(double value) { m_value = value; }
    const PLXDisplayData& GetDisplayData() const { return m_displayData; }
    PLXDisplayData& DisplayData() { return m_displayData; }
    void SetDisplayData(const PLXDisplayData& d) { m_displayData = d; }
    PLXTimelineObjectInstance* GetOwner() const { return m_owner.Get(); }
    void SetOwner(PLXTimelineObjectInstance* owner);

    int32_t GetSerialNumber() const { return m_serial; }
    void SetSerialNumber(int32_t serial) { m_serial = serial; }
    void NewSerialNumber();
    // Takes the other's number; the other is left with -1.
    void TakeSerialNumber(PLXTimelinePlacement& other);

private:
    int32_t m_kind = kShown;
    RKInterfacePtr<PLXTimelineObjectInstance> m_owner;
    int32_t m_frame = 0;
    double m_value = 0.0;
    PLXDisplayData m_displayData;
    int32_t m_serial = 0;
};
