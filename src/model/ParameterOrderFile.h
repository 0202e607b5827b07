#pragma once

#include "model/AtomicWriter.h"
#include "model/PlistNode.h"

#include <QString>
#include <QStringList>

// The parameter order file: a property list whose root is a dictionary.
// It is read in XML or binary form and always written back as XML through an
// atomic replacement, so the old file stays whole until the new one is done.
class ParameterOrderFile
{
public:
    struct ReadResult
    {
        PlistNode root; // a dictionary, or empty when error is set
        QString error;
        bool ok() const { return error.isEmpty(); }
    };

    struct StampResult
    {
        bool written = false;
        QString error; // why nothing was written, when something went wrong
        // The file's content with the stamp (on disk too, unless `error` says
        // otherwise), when it could be read, with its order list and unique
        // list as texts, so a reader need not parse it again.
        PlistNode root;
        QStringList order;
        QStringList unique;
    };

    static ReadResult read(const QString &path);
    // The whole file, when it is a regular file of a sensible size that
    // nothing writes while it is read; otherwise `error` says why not.
    static QByteArray readBytes(const QString &path, QString *error);
    // Parses bytes already read from `path` (named in error texts).
    static ReadResult parse(const QByteArray &bytes, const QString &path);
    // The dictionary as XML, unless it holds more than the editor would read
    // back (then empty, and `error` says so).
    static QByteArray encodeXml(const QString &path, const PlistNode &dictionary, QString *error);
    // Writes the dictionary as XML over `path`; returns an error text or "".
    static QString writeXml(const QString &path, const PlistNode &dictionary,
                            const AtomicWriter &writer = AtomicWriter::standard());

    // The list under `key`, when it is an array (elements that are not strings
    // read as null strings); nullopt when the key is missing or not an array.
    static std::optional<QStringList> stringList(const PlistNode &dictionary, const char *key);

    // Adds the plug-in's distinct entries as VexlanCSUnique, once per file.
    static StampResult stampDistinctEntries(const QString &path,
                                            const AtomicWriter &writer = AtomicWriter::standard());

    // Entry syntax: "<number> <name>", or anything without a space for an
    // empty position.
    struct SplitEntry
    {
        QString paramNum;
        QString parameter;
    };
    static SplitEntry splitEntry(const QString &entry);
    static QString joinEntry(const QString &paramNum, const QString &parameter);
};
