#pragma once
// The reader every player class of a placed object kind shares: the
// object's record (by its whole code, copied into memory), its property
// sets, its name whatever the format version, and its children.
class PLXRecursiveObjectContainer;
class RKFolderFile;

class PLXPlayerObjectReader {
public:
    // The record is closed also when an exception leaves.
    static void Read(PLXRecursiveObjectContainer& object, RKFolderFile& file);
};
