#include "rklib2/RKFile2/RKFileModule.h"

#include <mutex>

#include "rklib2/RKFile2/RKCompiledFile.h"
#include "rklib2/RKFile2/RKEmbeddedFile.h"
#include "rklib2/RKFile2/RKIEInternetFile.h"
#include "rklib2/RKFile2/RKImageFile.h"
#include "rklib2/RKFile2/RKVectorFile.h"
#include "rklib2/RKFile2/RKWin32File.h"
#include "rklib2/RKUtil2/RKLibraryEntryPoint.h"

namespace {

// In this order; registered with its pair count (no terminating pair).
const RKClassTableEntry g_fileClasses[] = {
    {&CLSID_RKWin32File, &RKWin32File::Create},
    {&CLSID_RKVectorFile, &RKVectorFile::Create},
    {&CLSID_RKIEInternetFile, &RKIEInternetFile::Create},
    {&CLSID_RKImageFile, &RKImageFile::Create},
    {&CLSID_RKEmbeddedFile, &RKEmbeddedFile::Create},
    {&CLSID_RKCompiledFile, &RKCompiledFile::Create},
};
constexpr int32_t kFileClassCount = int32_t(sizeof g_fileClasses / sizeof g_fileClasses[0]);

std::mutex g_lock;
RKLibraryEntryPoint* g_entryPoint = nullptr;

} // namespace

IRKLibraryEntryPoint* RKFileModuleGetter()
{
    std::lock_guard<std::mutex> hold(g_lock);
    // The process-wide pointer keeps a reference of its own, so that the
    // entry point outlives callers that drop theirs.
    if (!g_entryPoint)
        g_entryPoint = new RKLibraryEntryPoint(g_fileClasses, kFileClassCount);
    g_entryPoint->AddRef();
    return g_entryPoint;
}

int32_t RKFileModuleClassCount()
{
    return kFileClassCount;
}
