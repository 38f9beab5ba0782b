#pragma once
// PE libraries with a version resource, made by windres and the MinGW linker
// at test time: the resource script's FileVersion text and translation.
#include <cstdio>
#include <string>

#include "testsupport/RKTestTempDir.h"

// The library's path, "" when the tools cannot make it. language and
// codePage become the string table's name and the translation pair.
inline std::string RKTestMakeVersionLibrary(const RKTestTempDir& dir, const std::string& name,
                                            const std::string& fileVersion, unsigned language = 0x409,
                                            unsigned codePage = 1200)
{
    char table[16];
    std::snprintf(table, sizeof table, "%04x%04x", language, codePage);
    const std::string rc = dir.Write(name + ".rc",
                                     "1 VERSIONINFO\nFILEVERSION 1,2,3,4\nPRODUCTVERSION 1,2,0,0\nBEGIN\n"
                                     "  BLOCK \"StringFileInfo\"\n  BEGIN\n    BLOCK \"" + std::string(table) + "\"\n"
                                     "    BEGIN\n      VALUE \"CompanyName\", \"Brenvale\"\n"
                                     "      VALUE \"FileVersion\", \"" + fileVersion + "\"\n    END\n  END\n"
                                     "  BLOCK \"VarFileInfo\"\n  BEGIN\n    VALUE \"Translation\", " +
                                         std::to_string(language) + ", " + std::to_string(codePage) +
                                         "\n  END\nEND\n");
    const std::string object = dir / (name + ".o"), library = dir / (name + ".dll");
    const std::string command = "x86_64-w64-mingw32-windres --preprocessor=cpp '" + rc + "' -O coff -o '" + object +
                                "' && x86_64-w64-mingw32-ld --dll -e 0 -o '" + library + "' '" + object +
                                "' && echo made";
    return RKTestCommandOutput(command).find("made") != std::string::npos ? library : std::string();
}
