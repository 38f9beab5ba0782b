#pragma once
// Opens a document, a web or e-mail address (player code 107) or runs a
// program (1000), possibly one carried inside the publication with
// companion files. Addresses without a scheme are completed when read.
#include <cstdint>
#include <vector>

#include "PLXCommon/Actions/PLXObjectAction.h"
#include "PLXCommon/Player/IPLXLaunchAction.h"
#include "PLXCommon/Resources/PLXResourceIdentifier.h"
#include "rklib2/RKUtil2/RKString.h"

class PLXLaunchAction : public PLXObjectAction, public IPLXLaunchAction {
public:
    enum Code : int32_t { kOpenLink = 107, kRunProgram = 1000 };
    // From this version the record holds the target window and the second
    // flag in the current order; older ones carry unused strings and a
    // location keyword.
    static constexpr uint32_t kCurrentLayoutVersion = 0x5000024;
    // From this version a program and companion files may be carried inside.
    static constexpr uint32_t kEmbeddedVersion = 0x5000109;

    PLXLaunchAction() : PLXLaunchAction(PLXObjectCode(3, 21, 0)) {}
    explicit PLXLaunchAction(const PLXObjectCode& classCode) : PLXObjectAction(classCode) {}
    PLXLaunchAction(const PLXLaunchAction& other) = default;

    void Read(RKFolderFile& file) override;
    PLXActionListEntry* Clone() override { return new PLXLaunchAction(*this); }
    // Equal object-action part, address, folder, parameters, close flag and
    // target window.
    bool IsEqual(PLXActionListEntry* other);

    // The address as stored addresses are completed: a missing scheme
    // becomes file://, http://, mailto: or ftp:// by the address's shape.
    static RKString CompleteAddress(const RKString& address);
    // An old record's folder for a location keyword ("CDROM", "PUBDIR").
    static RKString FolderForLocation(const RKString& folder, const RKString& keyword);

    // IPLXLaunchAction
    const RKString& GetLinkText() const override { return m_address; }
    const RKString& GetFolderText() const override { return m_folder; }
    const RKString& GetParameterText() const override { return m_parameters; }
    bool GetQuitAfterLaunch() const override { return m_close != 0; }
    bool IsEmbeddedProgram() const override { return m_embedded != 0; }
    const PLXResourceIdentifier& GetProgramResource() const override { return m_program; }
    const std::vector<EmbeddedFile>& GetEmbeddedFiles() const override { return m_companions; }
    const RKString& GetFrameTarget() const override { return m_targetWindow; }
    void SetLinkText(const RKString& text) override { m_address = text; }
    void SetFrameTarget(const RKString& frame) override { m_targetWindow = frame; }

    void SetFolderText(const RKString& folder) { m_folder = folder; }
    void SetParameterText(const RKString& parameters) { m_parameters = parameters; }
    uint8_t GetCloseFlag() const { return m_close; }
    void SetCloseFlag(uint8_t flag) { m_close = flag; }
    uint8_t GetSecondFlag() const { return m_second; }
    void SetEmbedded(uint8_t flag, const PLXResourceIdentifier& program)
    {
        m_embedded = flag;
        m_program = program;
    }
    void AddCompanion(const RKString& name, const PLXResourceIdentifier& resource)
    {
        m_companions.push_back(EmbeddedFile{name, resource});
    }

private:
    void ReadCurrent(RKFolderFile& file);
    void ReadOld(RKFolderFile& file);

    RKString m_address;
    RKString m_folder;
    RKString m_parameters;
    RKString m_targetWindow = RKString("_blank");
    uint8_t m_close = 0;
    uint8_t m_second = 0;
    uint8_t m_embedded = 0;
    PLXResourceIdentifier m_program;
    std::vector<EmbeddedFile> m_companions;
};
