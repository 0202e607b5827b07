/*
 * Reads a file in full only after checking, by path and again on the open descriptor, that it is a
 * regular file within the size cap. It then reads exactly the stated size plus a probe for one
 * byte more, to notice a file that shrank or grew. A failure comes back as a Result with empty
 * bytes and a message naming the path. The descriptor is closed by a small owner class on every
 * return.
 */
#include "model/RegularFileReader.h"

#include <QFile>
#include <QLocale>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Why a file of this type is not read, or "" for a regular file.
QString refusalForType(const QString &path, mode_t mode)
{
    // An empty result means regular. Each other known type gets its own message, and any other
    // type a general one.
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return QStringLiteral("%1 is a folder, not a file").arg(path);
    if (S_ISFIFO(mode))
        return QStringLiteral("%1 is a named pipe, not a file").arg(path);
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("%1 is a device, not a file").arg(path);
    if (S_ISSOCK(mode))
        return QStringLiteral("%1 is a socket, not a file").arg(path);
    return QStringLiteral("%1 is not a regular file").arg(path);
}

QString systemError(const QString &path, int error)
{
    return QStringLiteral("cannot read %1: %2").arg(path, qt_error_string(error));
}

QString changedWhileRead(const QString &path)
{
    return QStringLiteral("%1 changed while it was read; try again once nothing writes it")
        .arg(path);
}

// read(2) until `size` bytes are in or the file ends; -1 on an error.
qint64 readFully(int fd, char *into, qint64 size)
{
    // Retries after a signal interrupt. A read returning 0 means end of file and stops early, so a
    // file shorter than size yields fewer bytes rather than an error.
    qint64 done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, into + done, size_t(size - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

// Owns one descriptor and closes it when leaving scope. Copying is deleted, so the descriptor is
// closed only once. A negative value, as from a failed open, is left alone.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};
} // namespace

RegularFileReader::RegularFileReader(qint64 maxBytes, std::function<void()> afterSizeTaken)
    : m_maxBytes(maxBytes), m_afterSizeTaken(std::move(afterSizeTaken))
{
}

QString RegularFileReader::notRegular(const QString &path)
{
    struct stat status
    {
    };
    // A path that stat cannot reach, such as one not created yet, yields an empty string, the same
    // as a regular file.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return refusalForType(path, status.st_mode);
}

RegularFileReader::Result RegularFileReader::read(const QString &path) const
{
    const QByteArray name = QFile::encodeName(path);
    // Looked at before it is opened: opening a device can have effects of its own.
    struct stat before
    {
    };
    if (::stat(name.constData(), &before) != 0)
        return {{}, systemError(path, errno)};
    if (const QString refusal = refusalForType(path, before.st_mode); !refusal.isEmpty())
        return {{}, refusal};

    // Non-blocking, in case a pipe took the file's place since the look.
    const Descriptor fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        return {{}, systemError(path, errno)};
    struct stat opened
    {
    };
    if (::fstat(fd.get(), &opened) != 0)
        return {{}, systemError(path, errno)};
    // The type is checked again on the open descriptor, because the path may have been replaced
    // between stat and open.
    if (const QString refusal = refusalForType(path, opened.st_mode); !refusal.isEmpty())
        return {{}, refusal};
    if (opened.st_size > m_maxBytes) {
        // The C locale and IEC units keep the message the same on every system. The cap is shown
        // with no decimals, the file's size with one.
        const QLocale c = QLocale::c();
        return {{},
                QStringLiteral("%1 is larger than %2 (%3): it is not a parameter-order file")
                    .arg(path, c.formattedDataSize(m_maxBytes, 0, QLocale::DataSizeIecFormat),
                         c.formattedDataSize(opened.st_size, 1, QLocale::DataSizeIecFormat))};
    }
    if (m_afterSizeTaken)
        m_afterSizeTaken();

    const qint64 size = opened.st_size;
    QByteArray bytes(size, Qt::Uninitialized);
    const qint64 got = readFully(fd.get(), bytes.data(), size);
    if (got < 0)
        return {{}, systemError(path, errno)};
    // Fewer bytes than the size said, or more after them: someone is writing
    // the file right now.
    char extra = 0;
    // One more byte is tried only when the full stated size came in; getting it means the file
    // grew after fstat.
    const qint64 more = got == size ? readFully(fd.get(), &extra, 1) : 0;
    if (more < 0)
        return {{}, systemError(path, errno)};
    // got below size means the file shrank after fstat.
    if (got != size || more != 0)
        return {{}, changedWhileRead(path)};
    return {bytes, {}};
}
