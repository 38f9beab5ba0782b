#pragma once
// One product file that the uninstall did not remove, with the reason.
#include "rklib2/RKUtil2/RKString.h"

class RKUninstallFailure {
public:
    RKUninstallFailure() = default;
    // The path exactly as the uninstall key stores it, and the error text.
    RKUninstallFailure(const RKString& filePath, const RKString& errorText);

    const RKString& GetFilePath() const { return m_filePath; }
    const RKString& GetErrorText() const { return m_errorText; }

    bool operator==(const RKUninstallFailure& other) const;

private:
    RKString m_filePath;
    RKString m_errorText;
};
