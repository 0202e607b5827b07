#include "model/AtomicWriter.h"

#include <QFileInfo>
#include <QSaveFile>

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
    if (file->write(bytes) != bytes.size()) {
        const QString error = file->errorString();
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

const AtomicWriter &AtomicWriter::standard()
{
    static const AtomicWriter writer;
    return writer;
}
