#pragma once
// What a launch action gives the player's link and program operations.
#include <vector>

#include "PLXCommon/Resources/PLXResourceIdentifier.h"
#include "rklib2/RKUtil2/RKString.h"

class IPLXLaunchAction {
public:
    struct EmbeddedFile {
        RKString name;
        PLXResourceIdentifier resource;
    };

    virtual const RKString& GetLinkText() const = 0; // the link or the program
    virtual const RKString& GetFolderText() const = 0;
    virtual const RKString& GetParameterText() const = 0;
    virtual bool GetQuitAfterLaunch() const = 0;
    virtual bool IsEmbeddedProgram() const = 0;
    virtual const PLXResourceIdentifier& GetProgramResource() const = 0;
    virtual const std::vector<EmbeddedFile>& GetEmbeddedFiles() const = 0;
    virtual const RKString& GetFrameTarget() const = 0;
    // What the player sets on the launch actions it makes itself.
    virtual void SetLinkText(const RKString& text) = 0;
    virtual void SetFrameTarget(const RKString& frame) = 0;

protected:
    ~IPLXLaunchAction() = default;
};
