#pragma once
// The printer action (class 3/20, codes 900 to 902): what to print (a page,
// one object, a file or rich text, the snapshots) and how (dialogs, paper
// orientation, fit and centre, raster resolution, margins in centimetres,
// pictures a sheet). Executing hands the action itself to the player's
// printer, which queues a copy; an action that is not attached is busy.
#include <cstdint>

#include "PLXCommon/Actions/PLXObjectAction.h"
#include "PLXCommon/Player/IPLXPrinterAction.h"
#include "rklib2/RKUtil2/RKString.h"

class PLXActionHost;

class PLXPrinterAction : public PLXObjectAction, public IPLXPrinterAction {
public:
    static constexpr uint32_t kDefaultFlags = 0x01000000u;
    static constexpr int32_t kNewResolution = 2;

    PLXPrinterAction() : PLXPrinterAction(PLXObjectCode(3, 20, 0)) {}
    explicit PLXPrinterAction(const PLXObjectCode& classCode) : PLXObjectAction(classCode) {}
    // Every setting; the copy is not attached.
    PLXPrinterAction(const PLXPrinterAction& other);

    // The object-action fields, then the printer's; a field the record
    // lacks keeps its default (the resolution reads as 0).
    void Read(RKFolderFile& file) override;
    PLXActionListEntry* Clone() override { return new PLXPrinterAction(*this); }
    int32_t Attach(PLXActionHost* host) override;
    void Detach(PLXActionHost* host) override;
    int32_t Execute(PLXActionNotifyCallback* callback, int32_t flag) override;
    // Same kind, equal object-action part, object code, file name, flags
    // and folder flags.
    bool IsEqual(PLXActionListEntry* other);
    void SetPrintFlags(uint32_t flags) { m_flags = flags; }

    // IPLXPrinterAction
    void SetFileName(const RKString& name) override { m_fileName = name; }
    void SetFlags(uint32_t flags) override { m_flags = flags; }

    const PLXObjectCode& GetPrintedObject() const { return m_object; }
    void SetPrintedObject(const PLXObjectCode& code) { m_object = code; }
    uint32_t GetFlags() const { return m_flags; }
    const RKString& GetFileName() const { return m_fileName; }
    bool UsesFileFolder() const { return m_fileFolder != 0; }
    bool UsesTemporaryFolder() const { return m_temporaryFolder != 0; }
    int32_t GetResolution() const { return m_resolution; }
    void SetResolution(int32_t resolution) { m_resolution = resolution; }
    const float* GetMargins() const { return m_margins; }
    void SetMargins(float left, float top, float right, float bottom);
    int32_t GetPagesPerSheet() const { return m_pagesPerSheet; }
    PLXActionHost* GetHost() const { return m_host; }

private:
    PLXObjectCode m_object;
    uint32_t m_flags = kDefaultFlags;
    RKString m_fileName;
    uint8_t m_fileFolder = 0;
    uint8_t m_temporaryFolder = 0;
    int32_t m_resolution = kNewResolution;
    float m_margins[4] = {2.54f, 2.54f, 2.54f, 2.54f};
    int32_t m_pagesPerSheet = 2;
    PLXActionHost* m_host = nullptr;
};
