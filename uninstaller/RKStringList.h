#pragma once
// The uninstaller's list of file paths or folders.
#include "rklib2/RKUtil2/RKString.h"
#include "uninstaller/RKUninstallList.h"

class RKStringList : public RKUninstallList<RKString> {
public:
    // True when a string equal to the text, ignoring the case of ASCII and
    // code-page 1252 letters, is in the list.
    bool ContainsNoCase(const char* text) const;

    // Equality ignoring the case of the code page's letters.
    static bool EqualNoCase(const char* a, const char* b);
};
