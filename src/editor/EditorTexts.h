#pragma once

#include <QString>

// The window's texts that tell the user what is being edited and how.
struct EditorTexts
{
    QString screenTitle;              // labVCScreen_Title
    QString plistLocation;            // labPluginPlistLocation: the file a save writes
    QString helper;                   // labelHelperDisplay
    QString subTitle;                 // mainTitle_Sub
    bool fadersLockedVisible = false; // fadersLockedWarning
    int modeTag = -1;                 // checked cell of vxPluginMode: 1, 0, or -1 for none
};
