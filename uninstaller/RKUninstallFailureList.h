#pragma once
// The product files that were not removed, newest first.
#include "uninstaller/RKUninstallFailure.h"
#include "uninstaller/RKUninstallList.h"

class RKUninstallFailureList : public RKUninstallList<RKUninstallFailure> {};
