#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <memory>
#include <optional>

class QSaveFile;

// Replaces a file as a whole: the bytes go to a temporary file in the same
// folder, which then takes the old file's place. Until then the old file is
// untouched; its permission bits carry over to the new one. The bytes are on
// the disk before they are staged: a failed sync is a failed write.
class AtomicWriter
{
public:
    // A file written out in full beside its destination, not yet in place.
    class Staged
    {
    public:
        Staged();
        ~Staged(); // an uncommitted file is thrown away
        Staged(Staged &&) noexcept;
        Staged &operator=(Staged &&) noexcept;
        // Puts the file in place; returns an error text or "".
        QString commit();

    private:
        friend class AtomicWriter;
        std::unique_ptr<QSaveFile> m_file;
    };

    virtual ~AtomicWriter() = default;

    // Writes the bytes beside `path` without replacing it yet. A new file
    // takes `permissions` when given. Returns an error text, or "".
    virtual QString stage(const QString &path, const QByteArray &bytes, Staged &staged,
                          std::optional<QFileDevice::Permissions> permissions = {}) const;
    // Stages and commits at once.
    QString write(const QString &path, const QByteArray &bytes,
                  std::optional<QFileDevice::Permissions> permissions = {}) const;

    // A process killed while it replaced `path` leaves its temporary file
    // behind: "<name>.XXXXXX" in the same folder, six random letters, as
    // QSaveFile names them. Removes those regular files (links and folders
    // stay).
    static void removeLeftovers(const QString &path);
    // Whether `candidate`, beside a file named `fileName`, is named as such a
    // leftover. Names that read as a person's ("<name>.backup") are not.
    static bool isLeftoverOf(const QString &fileName, const QString &candidate);

    static const AtomicWriter &standard();
};
