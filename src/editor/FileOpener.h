#pragma once

#include <QString>

// Opens a file in the application the user's desktop has for it.
class FileOpener
{
public:
    virtual ~FileOpener() = default;
    // Returns false when the desktop could not be asked.
    virtual bool openFile(const QString &path) = 0;
};
