/*
 * Implements both the prompt and the file-opener interfaces with fixed answers. Questions about
 * saving or restoring edits get Discard, every confirmation and every file open returns true, and
 * alerts are dropped, so no call ever blocks on a dialog.
 */
#pragma once

#include "editor/FileOpener.h"
#include "editor/UserPrompts.h"

// Answers every question with yes and shows nothing, so a benchmark never waits.
class SilentPrompts : public UserPrompts, public FileOpener
{
public:
    void alertUser(const QString &, const QString &) override {}
    bool confirmDiscard(const QString &, const QString &) override { return true; }
    CloseAnswer askSaveBeforeClose(const QString &, const QString &) override
    {
        return CloseAnswer::Discard;
    }
    RestoreAnswer askRestoreEdits(const QString &, const QString &) override
    {
        return RestoreAnswer::Discard;
    }
    bool confirmQuitAnyway(const QString &, const QString &) override { return true; }
    bool openFile(const QString &) override { return true; }
};
