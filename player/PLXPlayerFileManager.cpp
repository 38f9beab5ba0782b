#include "player/PLXPlayerFileManager.h"

#include "player/PLXPlayerHost.h"
#include "rklib2/RKFile2/IRKFileExternal.h"
#include "rklib2/RKUtil2/IRKUnknown.h"

IRKFile* PLXPlayerFileManager::OpenLocalFile(const char* path)
{
    if (m_host) {
        if (IRKUnknown* object = m_host->OpenFile(path)) {
            void* external = nullptr;
            bool found = object->QueryInterface(IID_IRKFileExternal, &external) && external;
            object->Release();
            if (found)
                return static_cast<IRKFileExternal*>(external);
        }
    }
    return PLXFileManager::OpenLocalFile(path);
}
