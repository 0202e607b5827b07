#include "model/MappingStore.h"

#include "model/ParameterOrderFile.h"
#include "model/PlistKeys.h"
#include "model/RegularFileReader.h"

#include <QFile>
#include <QFileInfo>

QString MappingStore::suffix(Backup backup)
{
    return QLatin1String(backup == Backup::Original ? PlistFiles::OriginalSuffix
                                                    : PlistFiles::PreviousSuffix);
}

QString MappingStore::backupPath(const QString &live, Backup backup)
{
    return live + QLatin1Char('.') + suffix(backup);
}

QStringList MappingStore::entriesFor(const QVector<ParameterEntry> &slotList)
{
    QStringList entries;
    entries.reserve(slotList.size());
    for (const ParameterEntry &slot : slotList)
        entries.append(ParameterOrderFile::joinEntry(slot.paramNum, slot.parameter));
    return entries;
}

MappingStore::Result MappingStore::save(const QString &live, const Mapping &mapping,
                                        const AtomicWriter &writer)
{
    // The backups are byte copies of exactly what was read and understood.
    QString error;
    const QByteArray before = ParameterOrderFile::readBytes(live, &error);
    if (!error.isEmpty())
        return {error, live};
    ParameterOrderFile::ReadResult file = ParameterOrderFile::parse(before, live);
    if (!file.ok())
        return {file.error, live};

    // libplist would cut such an entry short at the NUL and the save would
    // write a different name from the one shown.
    const QStringList entries = entriesFor(mapping.slotList);
    for (const QString &entry : entries) {
        if (entry.contains(QChar::Null))
            return {
                QStringLiteral("cannot save %1: the entry \"%2\" holds a NUL character, "
                               "which a property list cannot hold")
                    .arg(live, QString(entry).replace(QChar::Null, QChar::ReplacementCharacter)),
                live};
    }
    plist_dict_set_item(file.root.get(), PlistKeys::ControlSurfaceParameterOrder,
                        PlistValues::makeStringArray(entries).release());
    plist_dict_set_item(
        file.root.get(), PlistKeys::VexlanCSMode,
        PlistValues::makeStringArray({QString::number(modeNumber(mapping.mode))}).release());
    const QByteArray xml = ParameterOrderFile::encodeXml(live, file.root, &error);
    if (!error.isEmpty())
        return {error, live};

    // Backups are as private as the file they copy.
    const QFileDevice::Permissions permissions = QFile::permissions(live);
    const QString original = backupPath(live, Backup::Original);
    if (!QFileInfo::exists(original)) {
        error = writer.write(original, before, permissions);
        if (!error.isEmpty())
            return {QStringLiteral("cannot make the backup %1: %2").arg(original, error), original};
    }
    // Both new files are written out in full before either replaces anything,
    // so a failed write leaves the earlier backup as well as the live file.
    const QString previous = backupPath(live, Backup::Previous);
    AtomicWriter::Staged previousFile;
    error = writer.stage(previous, before, previousFile, permissions);
    if (!error.isEmpty())
        return {QStringLiteral("cannot make the backup %1: %2").arg(previous, error), previous};
    AtomicWriter::Staged liveFile;
    error = writer.stage(live, xml, liveFile);
    if (!error.isEmpty())
        return {QStringLiteral("cannot write %1: %2").arg(live, error), live};
    error = previousFile.commit();
    if (!error.isEmpty())
        return {QStringLiteral("cannot make the backup %1: %2").arg(previous, error), previous};
    error = liveFile.commit();
    if (!error.isEmpty())
        return {QStringLiteral("cannot replace %1: %2").arg(live, error), live};
    removeLeftovers(live);
    return {};
}

void MappingStore::removeLeftovers(const QString &live)
{
    // Every file the editor writes beside a plug-in's file.
    const char *const suffixes[] = {PlistFiles::OriginalSuffix, PlistFiles::PreviousSuffix,
                                    PlistFiles::ChartSuffix, PlistFiles::OverlaySuffix,
                                    PlistFiles::DownloadedSuffix};
    AtomicWriter::removeLeftovers(live);
    for (const char *suffix : suffixes)
        AtomicWriter::removeLeftovers(live + QLatin1Char('.') + QLatin1String(suffix));
}

bool MappingStore::backupExists(const QString &live, Backup backup)
{
    return QFileInfo::exists(backupPath(live, backup));
}

MappingStore::Result MappingStore::recall(const QString &live, Backup which,
                                          const AtomicWriter &writer)
{
    const QString backup = backupPath(live, which);
    QString error;
    const QByteArray bytes = ParameterOrderFile::readBytes(backup, &error);
    if (!error.isEmpty())
        return {error, backup};
    // Never put something Logic cannot read in place of the live file.
    const ParameterOrderFile::ReadResult parsed = ParameterOrderFile::parse(bytes, backup);
    if (!parsed.ok())
        return {parsed.error, backup};
    // A pipe or a link to a device in the live file's place stays as it is.
    error = RegularFileReader::notRegular(live);
    if (!error.isEmpty())
        return {error, live};
    error = writer.write(live, bytes);
    if (!error.isEmpty())
        return {QStringLiteral("cannot replace %1: %2").arg(live, error), live};
    return {};
}
