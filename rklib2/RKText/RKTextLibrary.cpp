#include "rklib2/RKText/RKTextLibrary.h"

#include "rklib2/RKText/RKTextModule.h"

IRKLibraryEntryPoint* RKGetTextLibraryEntryPoint()
{
    return RKTextModule::GetEntryPoint();
}
