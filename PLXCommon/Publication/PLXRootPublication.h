#pragma once
// The publication a container holds: the first object of its root folder.
#include <memory>

#include "PLXCommon/Publication/PLXPublication.h"

class RKFolderFile;

// Reads the root folder's first object whole; null unless it is a valid
// publication. File exceptions reach the caller.
std::unique_ptr<PLXPublication> PLXReadRootPublication(RKFolderFile& file);
