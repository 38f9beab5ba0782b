#pragma once
// The desktop's trash (the freedesktop.org trash of the home folder,
// $XDG_DATA_HOME/Trash): files moved there can be put back by the desktop's
// own tools, each with a ".trashinfo" record of its original path and the
// time it was deleted.
#include <string>
#include <vector>

// Moves every file of the list (ANSI paths, Windows rules) to the trash, in
// order; stops at the first that cannot be moved (missing, on another file
// system than the trash, or the trash cannot be written) and answers false.
bool RKSysMoveToTrash(const std::vector<std::string>& paths);
// The trash folder ("files" and "info" below it).
std::string RKSysGetTrashFolder();
