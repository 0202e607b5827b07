#pragma once

#include <QString>

// Why the saved data could not be opened or saved, in the words the user is
// shown; empty when nothing went wrong. The store only reports: the window
// decides how to show it.
struct StoreFailure
{
    QString description;
    QString reason;
    QString underlying; // the error of the file system or of SQLite, if any

    bool failed() const { return !description.isEmpty(); }
    // The reason, then the underlying error as a paragraph of its own.
    QString detail() const
    {
        return underlying.isEmpty() ? reason : reason + QStringLiteral("\n\n") + underlying;
    }
};
