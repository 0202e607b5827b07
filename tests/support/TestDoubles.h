#pragma once

#include "model/AtomicWriter.h"

#include <QSet>

// Fails the replacement of chosen paths, as a full disk or a locked folder
// would; every other path is written for real.
class FailingWriter : public AtomicWriter
{
public:
    QString stage(const QString &path, const QByteArray &bytes, Staged &staged,
                  std::optional<QFileDevice::Permissions> permissions = {}) const override
    {
        if (failing.contains(path))
            return QStringLiteral("injected write failure");
        return AtomicWriter::stage(path, bytes, staged, permissions);
    }
    QSet<QString> failing;
};
