#pragma once
// Makes every missing folder on the way to a file, so the file can be written
// to a path whose folders do not exist yet.
class RKDirectoryBuilder {
public:
    // Only the drive and directory parts of the path are used (a path ending
    // in a separator names its folders only). True when every folder exists
    // or was made; false when making one fails or a name on the way is a file.
    // created, when given, is set true when a folder was made, else untouched.
    static bool CreateFolders(const char* filePath, bool* created = nullptr);
};
