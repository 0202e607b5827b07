#pragma once

#include "editor/FileOpener.h"

// Opens files through the desktop's default applications.
class DesktopFileOpener : public FileOpener
{
public:
    bool openFile(const QString &path) override;
};
