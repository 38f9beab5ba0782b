#pragma once
// The record stream every publication object reads itself from: the
// container's own record stream, reached through a pool handle.
#include "rklib2/RKFile2/RKFolderFile.h"

using PLXFile = RKFolderFile;
