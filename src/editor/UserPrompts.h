#pragma once

#include <QString>

// Where the editor's messages and questions go: application-modal dialogs in
// the window, a recorder in tests. Every text is shown as written.
class UserPrompts
{
public:
    enum class CloseAnswer { Save, Discard, Cancel };

    virtual ~UserPrompts() = default;
    // The alert form: a title, a detail text and one "OK" button.
    virtual void alertUser(const QString &title, const QString &detail) = 0;
    // Asks whether unsaved edits may be thrown away; true means yes.
    virtual bool confirmDiscard(const QString &title, const QString &detail) = 0;
    // Asks, before the window closes, what to do with unsaved edits.
    virtual CloseAnswer askSaveBeforeClose(const QString &title, const QString &detail) = 0;
};
