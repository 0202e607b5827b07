#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Reads a whole file that a folder of the user's holds, and only a plain one:
// a named pipe would block the open for ever, a link to a device could be
// read without end, so anything but a regular file no larger than the cap is
// turned down without being waited on. A file that changes size while it is
// read is turned down too: its bytes would be half old, half new.
class RegularFileReader
{
public:
    // Far above any parameter-order file, far below what would strain memory.
    static constexpr qint64 DefaultMaxBytes = 64 * 1024 * 1024;

    struct Result
    {
        QByteArray bytes;
        QString error; // names the path; empty on success
        bool ok() const { return error.isEmpty(); }
    };

    // `afterSizeTaken` runs between the size check and the reading, so a
    // test can change the file at the one moment a reader cannot guard.
    explicit RegularFileReader(qint64 maxBytes = DefaultMaxBytes,
                               std::function<void()> afterSizeTaken = {});

    Result read(const QString &path) const;

    // Why `path` must not be replaced by a file, when something other than a
    // regular file stands there (a link is followed: a file written over a
    // link to a device would take the device's place); "" otherwise.
    static QString notRegular(const QString &path);

private:
    qint64 m_maxBytes;
    std::function<void()> m_afterSizeTaken;
};
