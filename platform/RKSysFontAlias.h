#pragma once
// The Windows faces publications name and the faces that stand in for them
// here. One table serves both font paths: the fontconfig rules of the
// layer's configuration (device-context text) are made from it, and the
// text engine finds a family by the face it replaces through it.
#include <cstddef>
#include <span>
#include <string>

struct RKSysFontAliasEntry {
    const char* face;    // as a publication names it
    const char* standIn; // the family installed here
};

class RKSysFontAlias {
public:
    static std::span<const RKSysFontAliasEntry> GetTable();
    // The stand-in family of a face (ASCII case ignored), null for a face
    // the table does not hold.
    static const char* FindStandIn(const char* face);
    // One fontconfig <match> rule per row.
    static std::string MakeFontconfigRules();
};
