#pragma once

#include <QString>

// Where the editor's messages go: a modal alert with one "OK" button in the
// window, a recorder in tests.
class AlertSink
{
public:
    virtual ~AlertSink() = default;
    virtual void alertUser(const QString &title, const QString &detail) = 0;
};
