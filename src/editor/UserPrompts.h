#pragma once

#include <QString>

// Where the editor's messages and questions go: application-modal dialogs in
// the window, a recorder in tests. Every text is shown as written.
class UserPrompts
{
public:
    enum class CloseAnswer { Save, Discard, Cancel };
    enum class RestoreAnswer { Restore, Discard };

    virtual ~UserPrompts() = default;
    // The alert form: a title, a detail text and one "OK" button.
    virtual void alertUser(const QString &title, const QString &detail) = 0;
    // Asks whether unsaved edits may be thrown away; true means yes.
    virtual bool confirmDiscard(const QString &title, const QString &detail) = 0;
    // Asks, before the window closes, what to do with unsaved edits.
    virtual CloseAnswer askSaveBeforeClose(const QString &title, const QString &detail) = 0;
    // Asks whether to bring back unsaved edits kept from an earlier run.
    virtual RestoreAnswer askRestoreEdits(const QString &title, const QString &detail) = 0;
    // Asks whether to quit although what had to be saved could not be; true means quit.
    virtual bool confirmQuitAnyway(const QString &title, const QString &detail) = 0;
};
