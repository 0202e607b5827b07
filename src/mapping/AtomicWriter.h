#pragma once

#include <QByteArray>
#include <QString>

// Replaces a file as a whole: the bytes go to a temporary file in the same
// folder, which then takes the old file's place. Until then the old file is
// untouched; its permission bits carry over to the new one.
class AtomicWriter
{
public:
    virtual ~AtomicWriter() = default;
    // Returns an error text, or "" when the file was replaced.
    virtual QString write(const QString &path, const QByteArray &bytes) const;

    static const AtomicWriter &standard();
};
