#include "model/AtomicWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <unistd.h>

namespace {
// QSaveFile puts its file in place even when the last buffered bytes could
// not be written at its commit, or when its sync failed: the new file could
// be empty, or never reach the disk. So the bytes are written out and synced
// here, where a failure still stops the replacement.
QString syncToDisk(QSaveFile &file)
{
    if (!file.flush())
        return file.errorString();
    if (::fsync(file.handle()) == 0 || errno == EINVAL || errno == ENOTSUP)
        return {}; // synced, or a file system with nothing to sync
    return qt_error_string(errno);
}

// QSaveFile draws six letters of either case at random. A name of the same
// length in one case, or capitalised ("backup", "BACKUP", "Backup"), reads
// as one a person gave a copy: such files stay, at the price of keeping one
// leftover in twenty.
bool isTemporarySuffix(QStringView suffix)
{
    if (suffix.size() != 6)
        return false;
    int upper = 0;
    for (const QChar c : suffix) {
        if (c >= u'A' && c <= u'Z')
            ++upper;
        else if (!(c >= u'a' && c <= u'z'))
            return false;
    }
    const bool capitalised = upper == 1 && suffix.front().isUpper();
    return upper > 0 && upper < 6 && !capitalised;
}
} // namespace

AtomicWriter::Staged::Staged() = default;
AtomicWriter::Staged::~Staged() = default;
AtomicWriter::Staged::Staged(Staged &&) noexcept = default;
AtomicWriter::Staged &AtomicWriter::Staged::operator=(Staged &&) noexcept = default;

QString AtomicWriter::Staged::commit()
{
    if (!m_file)
        return QStringLiteral("nothing was written");
    const bool done = m_file->commit();
    const QString error = done ? QString() : m_file->errorString();
    m_file.reset();
    return error;
}

QString AtomicWriter::stage(const QString &path, const QByteArray &bytes, Staged &staged,
                            std::optional<QFileDevice::Permissions> permissions) const
{
    auto file = std::make_unique<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly))
        return file->errorString();
    // An existing file keeps its own bits; a new one gets those asked for.
    if (permissions && !QFileInfo::exists(path))
        file->setPermissions(*permissions);
    QString error = file->write(bytes) == bytes.size() ? syncToDisk(*file) : file->errorString();
    if (!error.isEmpty()) {
        file->cancelWriting();
        return error;
    }
    staged.m_file = std::move(file);
    return {};
}

QString AtomicWriter::write(const QString &path, const QByteArray &bytes,
                            std::optional<QFileDevice::Permissions> permissions) const
{
    Staged staged;
    const QString error = stage(path, bytes, staged, permissions);
    return error.isEmpty() ? staged.commit() : error;
}

void AtomicWriter::removeLeftovers(const QString &path)
{
    const QFileInfo target(path);
    const QDir folder = target.dir();
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString &name : names) {
        if (isLeftoverOf(target.fileName(), name))
            QFile::remove(folder.filePath(name));
    }
}

bool AtomicWriter::isLeftoverOf(const QString &fileName, const QString &candidate)
{
    return candidate.size() == fileName.size() + 7 && candidate.startsWith(fileName) &&
           candidate[fileName.size()] == QLatin1Char('.') &&
           isTemporarySuffix(QStringView(candidate).mid(fileName.size() + 1));
}

const AtomicWriter &AtomicWriter::standard()
{
    static const AtomicWriter writer;
    return writer;
}
