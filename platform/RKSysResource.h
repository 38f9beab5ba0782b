#pragma once
// A module's binary resources by type and number: icon files, version
// blocks, manifests. Each module registers what it carries; the bytes stay
// the registrant's and must outlive the registration.
#include <cstddef>
#include <cstdint>

#include "platform/RKSysStringTable.h"

enum : uint32_t {
    RK_RT_ICON_FILE = 14, // an .ico file (the group and its images in one)
    RK_RT_VERSION = 16,
    RK_RT_MANIFEST = 24,
};

void RKSysRegisterResource(RKSysInstance module, uint32_t type, int32_t id, const void* data, size_t size);
// False when the module has no such resource.
bool RKSysFindResource(RKSysInstance module, uint32_t type, int32_t id, const uint8_t** data, size_t* size);
// Resources named by text, type and name compared without case; a null
// module is the program's own (as FindResource of no module).
void RKSysRegisterNamedResource(RKSysInstance module, const char* type, const char* name, const void* data,
                                size_t size);
bool RKSysFindNamedResource(RKSysInstance module, const char* type, const char* name, const uint8_t** data,
                            size_t* size);

// The fixed part of a version block.
struct RKSysFixedFileInfo {
    uint32_t fileVersionMS = 0, fileVersionLS = 0;
    uint32_t productVersionMS = 0, productVersionLS = 0;
    uint32_t fileFlags = 0, fileOS = 0, fileType = 0;
};
// Builds a version block ("VS_VERSION_INFO" with its fixed part; strings in
// UTF-16 as the format has them) for a module to register.
size_t RKSysBuildVersionBlock(const RKSysFixedFileInfo& info, uint8_t* out, size_t capacity);
// Reads the fixed part of a module's version block 1; false when absent or damaged.
bool RKSysGetModuleVersion(RKSysInstance module, RKSysFixedFileInfo& info);
// The common-controls version a module's manifest 1 asks for (6 or 5).
int RKSysGetCommonControlsVersion(RKSysInstance module);
