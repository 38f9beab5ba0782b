#include "uninstaller/RKUninstallFailure.h"

#include <cstring>

RKUninstallFailure::RKUninstallFailure(const RKString& filePath, const RKString& errorText)
    : m_filePath(filePath), m_errorText(errorText)
{
}

bool RKUninstallFailure::operator==(const RKUninstallFailure& other) const
{
    return std::strcmp(m_filePath, other.m_filePath) == 0 && std::strcmp(m_errorText, other.m_errorText) == 0;
}
