/*
 * Replaces a file through QSaveFile and returns Qt's error text for the first step that failed, or
 * an empty text once commit succeeds.
 */
#include "mapping/AtomicWriter.h"

#include <QSaveFile>

QString AtomicWriter::write(const QString &path, const QByteArray &bytes) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        // Cancelling makes QSaveFile drop the temporary file.
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

const AtomicWriter &AtomicWriter::standard()
{
    static const AtomicWriter writer;
    return writer;
}
