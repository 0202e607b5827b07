/*
 * Qt Test cases that check SavedDataStore only through its public calls: the store opens lazily,
 * creates its folder, reports failures, keeps drafts across instances, and lets staged changes win
 * over the file. Changes are staged first and reach the disk only through save(). To stand in for
 * another process, draftOnDisk reads through a fresh store on the same folder, so it sees the file
 * and never the first store's staged changes. Each test works inside its own QTemporaryDir, which
 * is deleted when the test ends.
 */
#include "store/SavedDataStore.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Every failure to open the store carries this description, whatever its cause.
const QString CannotInitialize = "Failed to initialize the application's saved data";
// The reason given for opening failures other than a plain file standing where the folder should
// be.
const QString AnyFailure = "There was an error creating or loading the application's saved data.";

// A mapping of two instrument pages whose texts would break a statement
// that was pasted together instead of bound.
Mapping awkwardMapping()
{
    // The slot list starts empty and is filled in the loop below.
    Mapping mapping{PluginMode::Instrument, {}, 2};
    // Makes 49 slots: slots 0 to 36 get 1 as their first argument and slots 37 to 48 get 2.
    for (int slot = 0; slot < 37 + 12; ++slot)
        mapping.slotList.append(ParameterEntry::empty(slot < 37 ? 1 : 2, slot));
    // Slot 0 holds quotes and an SQL comment marker, and slot 14 holds non-ASCII text and double
    // quotes.
    mapping.slotList[0].paramNum = "7";
    mapping.slotList[0].parameter = "Cutoff'); DROP TABLE drafts; --";
    mapping.slotList[14].paramNum = "12";
    mapping.slotList[14].parameter = "Résonance \"Q\" ☃";
    // Slot 40 is in the second group and holds the %1, ? and :name markers that QString::arg or
    // named binding could misread.
    mapping.slotList[40].paramNum = "3";
    mapping.slotList[40].parameter = "%1 ? :name";
    return mapping;
}

MappingDraft draftOf(const QString &filePath, const Mapping &mapping)
{
    // The timestamps keep their millisecond parts (123 and 456), so a round trip that drops
    // milliseconds or shifts them out of UTC fails the comparisons.
    return {filePath, mapping, 1234,
            QDateTime::fromMSecsSinceEpoch(Q_INT64_C(1700000000123), Qt::UTC),
            QDateTime::fromMSecsSinceEpoch(Q_INT64_C(1700000500456), Qt::UTC)};
}

// What another copy of the program finds on disk.
std::optional<MappingDraft> draftOnDisk(const QString &folder, const QString &filePath)
{
    SavedDataStore reader(folder);
    StoreFailure failure;
    // Failures are only logged here, so callers test just whether a draft came back.
    const auto draft = reader.draft(filePath, failure);
    if (failure.failed())
        qWarning() << failure.description << failure.detail();
    return draft;
}

// Writes an SQLite file of another program's making (or a later version's).
bool writeSqliteFile(const QString &path, int userVersion)
{
    bool ok = false;
    {
        // The named connection stays apart from any default connection the store uses.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "foreign");
        db.setDatabaseName(path);
        QSqlQuery query(db);
        // The file gets a valid header but a user_version the store did not write, plus a table of
        // its own.
        ok = db.open() && query.exec(QString("PRAGMA user_version = %1").arg(userVersion)) &&
             query.exec("CREATE TABLE other (x INTEGER)");
        // The inner scope destroys db and query before removeDatabase, because Qt warns when a
        // connection is removed while still in use.
        db.close();
    }
    QSqlDatabase::removeDatabase("foreign");
    return ok;
}
} // namespace

class TestStore : public QObject
{
    Q_OBJECT
private slots:
    void firstRunMakesTheFolderWithItsParents();
    void fileInPlaceOfTheFolderIsNamedAndLeftAlone();
    void otherOpeningFailuresAreReportedEachTime_data();
    void otherOpeningFailuresAreReportedEachTime();
    void draftsOutliveTheProcess();
    void aFailedSaveWritesNothingAndKeepsTheChanges();
    void waitingChangesWinOverTheFile();
};

void TestStore::firstRunMakesTheFolderWithItsParents()
{
    QTemporaryDir root;
    // Three folder levels below the temporary root are missing at first.
    const QString folder = root.filePath("share/Vexlan/Corvessa Mapper");
    SavedDataStore store(folder);
    // Nothing is made until something asks for the store.
    QVERIFY(!QFileInfo::exists(root.filePath("share")));
    QVERIFY(!store.isOpen());

    const StoreFailure failure = store.open();
    QVERIFY2(!failure.failed(), qPrintable(failure.detail()));
    QVERIFY(store.isOpen());
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(store.filePath(), folder + "/CorvessaMapper.storedata");
    QVERIFY(QFileInfo(store.filePath()).isFile());
    // Calling open() again on an open store reports no failure.
    QVERIFY(!store.open().failed()); // kept open
}

void TestStore::fileInPlaceOfTheFolderIsNamedAndLeftAlone()
{
    QTemporaryDir root;
    const QString folder = root.filePath("Corvessa Mapper");
    QVERIFY(TestFiles::write(folder, "a plain file"));
    SavedDataStore store(folder);
    // The draft is staged before any open, so the test can check that it survives both failures.
    store.stageDraft(draftOf("/music/Synth/CSParameterOrder.plist", awkwardMapping()));

    // Each request tries again and says so again; the Save command is one.
    for (int request = 0; request < 2; ++request) {
        // The first round calls open() and the second calls save(), and both must give the same
        // report without touching the file.
        const StoreFailure failure = request == 0 ? store.open() : store.save();
        QCOMPARE(failure.description, CannotInitialize);
        QCOMPARE(failure.reason,
                 "Expected a folder to store application data, found a file (" + folder + ").");
        QCOMPARE(failure.underlying, QString());
        QVERIFY(!store.isOpen());
        QVERIFY(QFileInfo(folder).isFile());
        QCOMPARE(TestFiles::read(folder), QByteArray("a plain file"));
    }
    // The staged draft is still waiting after both failed attempts.
    QVERIFY(store.hasPendingChanges());

    // Once the file is gone the next request opens the store, and what
    // waited is written.
    QVERIFY(QFile::remove(folder));
    // save() opens the store itself, then writes the staged draft.
    const StoreFailure failure = store.save();
    QVERIFY2(!failure.failed(), qPrintable(failure.detail()));
    QVERIFY(store.isOpen());
    QVERIFY(draftOnDisk(folder, "/music/Synth/CSParameterOrder.plist"));
}

void TestStore::otherOpeningFailuresAreReportedEachTime_data()
{
    QTest::addColumn<QString>("folder"); // below the temporary root
    QTest::addColumn<QString>("plainFile");
    QTest::addColumn<QByteArray>("storeBytes"); // written as the store file when not empty
    QTest::addColumn<int>("foreignVersion");    // an SQLite file of that layout, when not 0

    // Here "plain" is a file, so the data folder's parent cannot be a directory.
    QTest::newRow("folder below a plain file") << "plain/Corvessa Mapper"
                                               << "plain" << QByteArray() << 0;
    // The store file is 64 copies of a text line, which is not an SQLite file.
    QTest::newRow("store file of garbage")
        << "Corvessa Mapper"
        << "" << QByteArray("not a database at all\n").repeated(64) << 0;
    // An SQLite file whose user_version is 7.
    QTest::newRow("store file of a later version") << "Corvessa Mapper"
                                                   << "" << QByteArray() << 7;
    // Writing "keep" below the store file's path makes that path a directory.
    QTest::newRow("a folder in place of the store file")
        << "Corvessa Mapper"
        << "Corvessa Mapper/CorvessaMapper.storedata/keep" << QByteArray() << 0;
}

void TestStore::otherOpeningFailuresAreReportedEachTime()
{
    QFETCH(QString, folder);
    QFETCH(QString, plainFile);
    QFETCH(QByteArray, storeBytes);
    QFETCH(int, foreignVersion);

    QTemporaryDir root;
    const QString dataFolder = root.filePath(folder);
    // plainFile is relative to the temporary root, not to the data folder.
    if (!plainFile.isEmpty())
        QVERIFY(TestFiles::write(root.filePath(plainFile), "x"));
    const QString storeFile = dataFolder + "/CorvessaMapper.storedata";
    if (!storeBytes.isEmpty())
        QVERIFY(TestFiles::write(storeFile, storeBytes));
    if (foreignVersion) {
        QVERIFY(TestFiles::makeDir(dataFolder));
        QVERIFY(writeSqliteFile(storeFile, foreignVersion));
    }
    // Saved so the last comparison shows the failed opens left the store path unchanged.
    const QByteArray before = TestFiles::read(storeFile);

    SavedDataStore store(dataFolder);
    for (int request = 0; request < 2; ++request) {
        StoreFailure failure;
        // draft() opens the store on demand, so it reports the same opening failure as open().
        QVERIFY(!store.draft("/music/Synth/CSParameterOrder.plist", failure));
        QCOMPARE(failure.description, CannotInitialize);
        QCOMPARE(failure.reason, AnyFailure);
        QVERIFY2(!failure.underlying.isEmpty(), "the underlying error is given");
        // detail() starts with the reason and a blank line; these checks confirm only that much.
        QVERIFY(failure.detail().startsWith(AnyFailure + "\n\n"));
        QVERIFY(!store.isOpen());
    }
    // Whatever was there is left as it was.
    QCOMPARE(TestFiles::read(storeFile), before);
}

void TestStore::draftsOutliveTheProcess()
{
    QTemporaryDir root;
    const QString folder = root.filePath("data");
    const QString synth = "/music/Plug-In Settings/Synth/CSParameterOrder.plist";
    // The apostrophe in this path is one more piece of text that must survive storage.
    const QString delay = "/music/Presets/O'Brien/Delay/CSParameterOrder.plist";
    // Eight default entries, of which only the last is set.
    Mapping effect{PluginMode::InsertEffect, QVector<ParameterEntry>(8), 1};
    effect.slotList[7] = {"2", "Feedback", 1, 7};
    {
        SavedDataStore store(folder);
        store.stageDraft(draftOf(synth, awkwardMapping()));
        store.stageDraft(draftOf(delay, effect));
        QVERIFY(store.hasPendingChanges());
        QVERIFY(!store.save().failed());
        QVERIFY(!store.hasPendingChanges());
    }
    // The comparison covers every field of the draft, timestamps included.
    QCOMPARE(draftOnDisk(folder, synth), draftOf(synth, awkwardMapping()));
    QCOMPARE(draftOnDisk(folder, delay), draftOf(delay, effect));
    // A path that was never staged gives no draft and no failure.
    QVERIFY(!draftOnDisk(folder, "/music/elsewhere/CSParameterOrder.plist"));

    // A draft written again replaces the old one whole; a removal drops it
    // and leaves the others.
    {
        SavedDataStore store(folder);
        // Staging synth again with the effect mapping must replace the whole stored mapping, not
        // merge it in.
        store.stageDraft(draftOf(synth, effect));
        store.stageRemoval(delay);
        QVERIFY(!store.save().failed());
    }
    QCOMPARE(draftOnDisk(folder, synth), draftOf(synth, effect));
    QVERIFY(!draftOnDisk(folder, delay));
}

void TestStore::aFailedSaveWritesNothingAndKeepsTheChanges()
{
    QTemporaryDir root;
    const QString folder = root.filePath("data");
    const QString synth = "/music/Synth/CSParameterOrder.plist";
    const QString delay = "/music/Delay/CSParameterOrder.plist";
    SavedDataStore store(folder);
    store.stageDraft(draftOf(synth, awkwardMapping()));
    QVERIFY(!store.save().failed());

    // A folder where SQLite puts its journal: the folder cannot be written
    // to any more, as on a full disk.
    const QString journal = store.filePath() + "-journal";
    // A directory at the journal's path keeps SQLite from creating its rollback journal, so the
    // save cannot write.
    QVERIFY(QDir().mkpath(journal));
    Mapping effect{PluginMode::InsertEffect, QVector<ParameterEntry>(8), 1};
    store.stageDraft(draftOf(delay, effect));
    // Both changes go into the same save, so both must fail together.
    store.stageRemoval(synth);
    const StoreFailure failure = store.save();
    QCOMPARE(failure.description, "Failed to save the application's saved data");
    QVERIFY(failure.reason.contains(store.filePath()));
    QVERIFY(!failure.underlying.isEmpty());
    QVERIFY(store.hasPendingChanges());
    // The blocking directory is removed before the file is read and saved again.
    QVERIFY(QDir(journal).removeRecursively());
    // Neither change reached the file...
    QVERIFY(draftOnDisk(folder, synth));
    QVERIFY(!draftOnDisk(folder, delay));

    // ...and both do with the next save.
    QVERIFY(!store.save().failed());
    QVERIFY(!store.hasPendingChanges());
    QVERIFY(!draftOnDisk(folder, synth));
    QCOMPARE(draftOnDisk(folder, delay), draftOf(delay, effect));
}

void TestStore::waitingChangesWinOverTheFile()
{
    QTemporaryDir root;
    const QString folder = root.filePath("data");
    const QString synth = "/music/Synth/CSParameterOrder.plist";
    SavedDataStore store(folder);
    store.stageDraft(draftOf(synth, awkwardMapping()));
    QVERIFY(!store.save().failed());

    StoreFailure failure;
    store.stageRemoval(synth);
    // A staged removal hides the saved draft from draft() before any save.
    QVERIFY(!store.draft(synth, failure));
    Mapping effect{PluginMode::InsertEffect, QVector<ParameterEntry>(8), 1};
    store.stageDraft(draftOf(synth, effect));
    // A later stageDraft replaces the staged removal for the same path.
    QCOMPARE(store.draft(synth, failure), draftOf(synth, effect));
    QVERIFY(!failure.failed());
    // Until saved, the file holds the draft as it was.
    QCOMPARE(draftOnDisk(folder, synth), draftOf(synth, awkwardMapping()));
}

// The tests run without a GUI application. The moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
