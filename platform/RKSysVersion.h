#pragma once
// The "Version" module of the layer: the version resource (VS_VERSIONINFO)
// of a PE file (a Windows program or library), and queries into it. Only
// the file's bytes are read; nothing of it is loaded or run.
#include <cstddef>
#include <cstdint>
#include <string>

// The size of the buffer GetFileVersionInfo needs; 0 when the file is no PE
// file or has no version resource. handle is set to 0.
uint32_t RKSysGetFileVersionInfoSizeA(const char* path, uint32_t* handle);
// Fills data (size bytes, as GetFileVersionInfoSize answered) with the
// version resource; false when it does not fit or cannot be read.
bool RKSysGetFileVersionInfoA(const char* path, uint32_t handle, uint32_t size, void* data);
// "\" answers the fixed file information, "\VarFileInfo\Translation" the
// language and code-page pairs, "\StringFileInfo\LLLLCCCC\Name" the text
// (as ANSI, with its zero; the length counts characters with the zero).
// The answer points into block. False when the path names nothing there.
bool RKSysVerQueryValueA(const void* block, const char* subBlock, void** buffer, uint32_t* length);

// The version resource's bytes out of a PE image in memory; false when there
// is none. The resource tree, the sections and every offset are checked
// against the image.
bool RKSysFindVersionResource(const uint8_t* image, size_t size, std::string& resource);

// Registers "Version" with the three entry points (once).
void RKSysRegisterVersionLibrary();
using RKSysGetFileVersionInfoSizeProc = uint32_t (*)(const char*, uint32_t*);
using RKSysGetFileVersionInfoProc = bool (*)(const char*, uint32_t, uint32_t, void*);
using RKSysVerQueryValueProc = bool (*)(const void*, const char*, void**, uint32_t*);
