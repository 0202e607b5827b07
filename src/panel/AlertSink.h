#pragma once

#include <QString>

// Where the editor's messages and questions go: modal dialogs in the window,
// a recorder in tests.
class AlertSink
{
public:
    virtual ~AlertSink() = default;
    virtual void alertUser(const QString &title, const QString &detail) = 0;
    // Asks whether unsaved edits may be thrown away; true means yes.
    virtual bool confirmDiscard(const QString &title, const QString &detail) = 0;
};
