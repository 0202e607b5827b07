/*
 * Exercises ParameterOrderFile and its fallback in MappingReader against plist files written into
 * a fresh temporary directory for each test. Entry text is split and joined, and the
 * distinct-entries list is stamped into good files. Every other key is then checked against an
 * external Python reader. Bad, truncated or hostile files must keep their bytes, leave no
 * temporary file beside them, and still give a one-page insert/effect layout from the reader. A
 * writer that fails on purpose shows that the computed lists survive a failed save.
 */
#include "model/MappingReader.h"
#include "model/ParameterOrderFile.h"
#include "model/PlistKeys.h"
#include "support/TestDoubles.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A binary property list of arrays: object i holds `fanOut` references to
// object i + 1 (or to itself with `loop`), the last one is empty.
QByteArray chainedBinary(int count, int fanOut, bool loop = false)
{
    // Objects follow the eight-byte header, and each starts with 0xA0 ORed with its reference
    // count in the low four bits, so fanOut must stay below 15. With count 3 and fanOut 1, object
    // 0 sits at offset 8 (marker plus reference 1, five bytes) and object 1 at 13. Object 2 sits
    // at 18 as a single byte, and the offset table starts at 19.
    QByteArray bytes = "bplist00";
    QVector<quint32> offsets;
    const auto be32 = [](QByteArray &out, quint32 value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(static_cast<char>((value >> shift) & 0xFF));
    };
    for (int i = 0; i < count; ++i) {
        // Each object's start is recorded so the offset table written after the loop can point at
        // it.
        offsets.append(static_cast<quint32>(bytes.size()));
        const bool last = i == count - 1;
        // Only the last object differs: without loop it is an empty array that ends the chain, and
        // with loop it keeps fanOut references to its own index, making a cycle.
        const int refs = last && !loop ? 0 : fanOut;
        bytes.append(static_cast<char>(0xA0 | refs));
        for (int r = 0; r < refs; ++r)
            be32(bytes, loop && last ? quint32(i) : quint32(i + 1));
    }
    const quint32 table = static_cast<quint32>(bytes.size());
    for (const quint32 offset : offsets)
        be32(bytes, offset);
    // The trailer starts with six unused bytes, then the sizes of offset-table entries and object
    // references, both 4 to match what be32 writes.
    bytes.append(QByteArray(6, '\0'));
    bytes.append(char(4)).append(char(4));
    // Object count, top object and offset-table position are 64-bit big-endian fields, and four
    // zero bytes before each 32-bit value fill them out. The all-zero top field makes object 0 the
    // root.
    bytes.append(QByteArray(4, '\0')); be32(bytes, quint32(count));
    bytes.append(QByteArray(8, '\0'));
    bytes.append(QByteArray(4, '\0')); be32(bytes, table);
    return bytes;
}

// Keeps the order list valid so that only the depth of the arrays under Deep decides whether the
// file reads. Depth 0 leaves Deep with no value at all, which is why the empty-arrays row splices
// in an empty array element.
QByteArray nestedXml(int depth)
{
    QByteArray xml = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                     "<key>ControlSurfaceParameterOrder</key><array><string>1 Volume</string>"
                     "</array><key>Deep</key>";
    xml += QByteArray("<array>").repeated(depth) + QByteArray("</array>").repeated(depth);
    return xml + "</dict></plist>";
}

// An absent or non-text unique list becomes the single text <missing>, so comparisons fail on a
// visible value instead of matching an empty list.
QStringList uniqueOf(const QString &path)
{
    const auto file = ParameterOrderFile::read(path);
    return ParameterOrderFile::stringList(file.root, PlistKeys::VexlanCSUnique)
        .value_or(QStringList{QStringLiteral("<missing>")});
}
} // namespace

// Each slot ending in _data feeds its rows to the slot of the same name without the suffix.
class TestPlistFile : public QObject
{
    Q_OBJECT
private slots:
    void splitAndJoin_data();
    void splitAndJoin();
    void stamp_data();
    void stamp();
    void stampKeepsEveryOtherKey_data();
    void stampKeepsEveryOtherKey();
    void badFilesAreNeverWritten_data();
    void badFilesAreNeverWritten();
    void failedStampStillOffersParameters();
    void hostileShapesAreRefused_data();
    void hostileShapesAreRefused();
};

// Rows fix how an entry splits at its first space and how it joins back. With no space, with empty
// text or with a dash as name, the entry is an empty position: it splits as paramNum 0 and
// parameter "-", and saves as "-1".
void TestPlistFile::splitAndJoin_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("paramNum");
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<QString>("saved");

    QTest::newRow("number and name") << "12 Cutoff" << "12" << "Cutoff" << "12 Cutoff";
    QTest::newRow("name with spaces") << "12 Filter Cutoff" << "12" << "Filter Cutoff"
                                      << "12 Filter Cutoff";
    QTest::newRow("empty position") << "-1" << "0" << "-" << "-1";
    QTest::newRow("no space") << "Bypass" << "0" << "-" << "-1";
    QTest::newRow("dash as name") << "7 -" << "7" << "-" << "-1";
    // Only the first space splits, so "3  Gain" keeps a leading space in " Gain" and joins back
    // unchanged.
    QTest::newRow("double space") << "3  Gain" << "3" << " Gain" << "3  Gain";
    // The trailing space leaves an empty name, which is not the dash, so "3 " is saved as it was
    // rather than as "-1".
    QTest::newRow("trailing space") << "3 " << "3" << "" << "3 ";
    QTest::newRow("empty text") << "" << "0" << "-" << "-1";
}

void TestPlistFile::splitAndJoin()
{
    QFETCH(QString, entry);
    QFETCH(QString, paramNum);
    QFETCH(QString, parameter);
    QFETCH(QString, saved);
    const auto split = ParameterOrderFile::splitEntry(entry);
    QCOMPARE(split.paramNum, paramNum);
    QCOMPARE(split.parameter, parameter);
    // Joining the split parts, not the raw entry, shows which entries survive a round trip.
    QCOMPARE(ParameterOrderFile::joinEntry(split.paramNum, split.parameter), saved);
}

// Expected unique lists start with "-1", then hold each entry once in first-seen order, with
// letter case counted. Any "-1" in the order folds into that leading one. In the first row, "3
// Gain", "1 Volume" and "2 Pan" are kept, while the second "3 Gain" and the later "-1" are
// dropped.
void TestPlistFile::stamp_data()
{
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<bool>("hasUnique");
    QTest::addColumn<QStringList>("unique"); // as the file holds it before the stamp
    QTest::addColumn<bool>("written");
    QTest::addColumn<QStringList>("expected");

    const QStringList none;
    QTest::newRow("duplicates and empty positions")
        << QStringList{"-1", "3 Gain", "1 Volume", "3 Gain", "-1", "2 Pan"} << false << none
        << true << QStringList{"-1", "3 Gain", "1 Volume", "2 Pan"};
    QTest::newRow("letter case counts") << QStringList{"1 Gain", "1 gain", "1 Gain"} << false
                                        << none << true
                                        << QStringList{"-1", "1 Gain", "1 gain"};
    QTest::newRow("empty order list") << QStringList{} << false << none << true
                                      << QStringList{"-1"};
    // A file that already has a non-empty unique list is left alone even when the order differs,
    // so "9 New" never reaches it.
    QTest::newRow("already stamped") << QStringList{"9 New"} << true
                                     << QStringList{"-1", "1 Old"} << false
                                     << QStringList{"-1", "1 Old"};
    // An empty unique list is treated as absent and rebuilt from the order.
    QTest::newRow("empty unique list is stamped anew")
        << QStringList{"1 Volume", "1 Volume"} << true << QStringList{} << true
        << QStringList{"-1", "1 Volume"};
    QTest::newRow("non-ASCII and markup") << QStringList{"1 Résonance", "2 A & <B>"} << false
                                          << none << true
                                          << QStringList{"-1", "1 Résonance", "2 A & <B>"};
}

void TestPlistFile::stamp()
{
    QFETCH(QStringList, order);
    QFETCH(bool, hasUnique);
    QFETCH(QStringList, unique);
    QFETCH(bool, written);
    QFETCH(QStringList, expected);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CSParameterOrder.plist"));
    const QByteArray before = TestFiles::orderPlist(order, hasUnique ? &unique : nullptr);
    QVERIFY(TestFiles::write(path, before));

    const auto result = ParameterOrderFile::stampDistinctEntries(path);
    QCOMPARE(result.written, written);
    // Every row here is a good file, so any error is a failure whether or not anything was
    // written.
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    // When nothing is written the file must match byte for byte, not just in content.
    if (!written)
        QCOMPARE(TestFiles::read(path), before);
    QCOMPARE(uniqueOf(path), expected);
    // The order list itself is never touched by the stamp.
    const auto file = ParameterOrderFile::read(path);
    QCOMPARE(ParameterOrderFile::stringList(file.root, PlistKeys::ControlSurfaceParameterOrder)
                 .value_or(QStringList{}),
             order);

    // A second stamp finds the list and writes nothing.
    const QByteArray stamped = TestFiles::read(path);
    QVERIFY(!ParameterOrderFile::stampDistinctEntries(path).written);
    QCOMPARE(TestFiles::read(path), stamped);
}

void TestPlistFile::stampKeepsEveryOtherKey_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::newRow("xml") << QStringLiteral("fidelity-xml.plist");
    QTest::newRow("binary") << QStringLiteral("fidelity-binary.plist");
}

// Stamping must succeed on both fixtures and leave XML even when the input was binary. The unique
// list must keep non-ASCII and markup characters intact.
void TestPlistFile::stampKeepsEveryOtherKey()
{
    QFETCH(QString, fixture);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CSParameterOrder.plist"));
    QVERIFY(QFile::copy(TestFiles::fixture(fixture), path));

    const auto result = ParameterOrderFile::stampDistinctEntries(path);
    QVERIFY2(result.written, qPrintable(result.error));
    QVERIFY(TestFiles::read(path).startsWith("<?xml"));
    QCOMPARE(uniqueOf(path),
             (QStringList{"-1", "1 Volume", "2 Pan", "3 Filter Cutoff", "4 Résonance ✓",
                          "5 Amp & <Drive>"}));

    // Judge the result with an independent reader: every other key equal in
    // value, type and order.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    // Without python3 the test is skipped rather than failed, after the stamp checks above have
    // already run.
    if (python.isEmpty())
        QSKIP("python3 is needed to compare with an independent reader");
    QProcess compare;
    // The script gets the untouched fixture and the stamped copy and is told to ignore
    // VexlanCSUnique, the key the stamp adds.
    compare.start(python, {TestFiles::fixture(QStringLiteral("../support/compare_plists.py")),
                           TestFiles::fixture(fixture), path, QStringLiteral("--ignore"),
                           QStringLiteral("VexlanCSUnique")});
    // Waits at most sixty seconds, so a hanging script fails the test instead of blocking it.
    QVERIFY(compare.waitForFinished(60000));
    // Whatever the script prints on standard output becomes the failure message.
    const QString report = QString::fromUtf8(compare.readAll()).trimmed();
    QVERIFY2(compare.exitCode() == 0, qPrintable(report));
}

// Each row names a file the stamp must refuse. Rows cover a missing file, a directory, an empty
// file, random or truncated bytes, a root that is not a dictionary, and an order list that is not
// a list of text.
void TestPlistFile::badFilesAreNeverWritten_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("folder"); // a folder stands where the file should be

    QByteArray noise(4096, '\0');
    // A fixed seed keeps the noise the same on every run, so a failure can be reproduced.
    QRandomGenerator generator(1234);
    for (char &c : noise)
        c = static_cast<char>(generator.bounded(256));
    const QByteArray good = TestFiles::orderPlist({QStringLiteral("1 Volume")});

    QTest::newRow("missing") << QByteArray() << false << false;
    QTest::newRow("a folder") << QByteArray() << false << true;
    QTest::newRow("zero bytes") << QByteArray() << true << false;
    QTest::newRow("random bytes") << noise << true << false;
    // Half of a good XML file, cut wherever the middle happens to fall.
    QTest::newRow("truncated xml") << good.left(good.size() / 2) << true << false;
    QTest::newRow("truncated binary")
        << TestFiles::read(TestFiles::fixture(QStringLiteral("fidelity-binary.plist"))).left(300)
        << true << false;
    QTest::newRow("root array") << QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\">"
                                              "<array><string>1 Volume</string></array></plist>")
                                << true << false;
    QTest::newRow("order list is text")
        << QByteArray("<plist version=\"1.0\"><dict><key>ControlSurfaceParameterOrder</key>"
                      "<string>1 Volume</string></dict></plist>")
        << true << false;
    QTest::newRow("order list holds numbers")
        << QByteArray("<plist version=\"1.0\"><dict><key>ControlSurfaceParameterOrder</key>"
                      "<array><string>1 Volume</string><integer>2</integer></array></dict></plist>")
        << true << false;
}

void TestPlistFile::badFilesAreNeverWritten()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, exists);
    QFETCH(bool, folder);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CSParameterOrder.plist"));
    // Rows with exists write the bytes first. Folder rows create a directory at the file's own
    // path, so opening it as a file must fail.
    if (exists)
        QVERIFY(TestFiles::write(path, bytes));
    if (folder)
        QVERIFY(QDir().mkpath(path));

    const auto result = ParameterOrderFile::stampDistinctEntries(path);
    QVERIFY(!result.written);
    QVERIFY(!result.error.isEmpty());
    // A refused stamp must not create, delete or replace whatever stood at the path.
    QCOMPARE(QFileInfo::exists(path), exists || folder);
    if (exists)
        QCOMPARE(TestFiles::read(path), bytes);
    // Only regular files are counted, so the folder row expects zero and every existing-file row
    // expects just the original.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(),
             exists ? 1 : 0); // no temporary file left behind

    // The reader lays such a file out as an empty insert/effect page.
    const auto layout = MappingReader::read(path, std::nullopt);
    // The fallback layout holds one empty parameter entry.
    QCOMPARE(layout.parameters.size(), 1);
    QVERIFY(layout.parameters[0].isEmpty());
    const Mapping &mapping = layout.mapping;
    QCOMPARE(mapping.mode, PluginMode::InsertEffect);
    QCOMPARE(mapping.pageCount, 1);
    // Only the numbers row has a readable text entry, so it alone differs from the eight empty
    // slots of a blank page.
    if (QByteArray(QTest::currentDataTag()) != "order list holds numbers") {
        QCOMPARE(mapping.slotList.size(), 8);
        for (const ParameterEntry &slot : mapping.slotList)
            QVERIFY(slot.isEmpty());
    } else {
        // Entries that are not text read as empty positions, in place.
        QCOMPARE(mapping.slotList[0].parameter, QStringLiteral("Volume"));
        QVERIFY(mapping.slotList[1].isEmpty());
    }
}

void TestPlistFile::failedStampStillOffersParameters()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("CSParameterOrder.plist");
    const QByteArray before = TestFiles::orderPlist({"1 Volume", "-1", "2 Pan"});
    QVERIFY(TestFiles::write(path, before));
    // Listing the path as failing lets the read and the computing succeed while the save fails.
    FailingWriter writer;
    writer.failing.insert(path);

    const auto result = ParameterOrderFile::stampDistinctEntries(path, writer);
    QVERIFY(!result.written);
    // The error must name the file it could not write.
    QVERIFY(result.error.contains(path));
    QCOMPARE(TestFiles::read(path), before);
    // The result still carries the unique list, the order and a root holding the new list, so a
    // caller can offer the parameters though the save failed.
    QCOMPARE(result.unique, (QStringList{"-1", "1 Volume", "2 Pan"}));
    QCOMPARE(result.order, (QStringList{"1 Volume", "-1", "2 Pan"}));
    QCOMPARE(ParameterOrderFile::stringList(result.root, PlistKeys::VexlanCSUnique), result.unique);
}

// Rows pair shapes that must parse with deeper, cyclic or explosively shared shapes that must be
// refused.
void TestPlistFile::hostileShapesAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("readable");

    QTest::newRow("xml nested 100,000 deep") << nestedXml(100000) << false;
    QTest::newRow("xml nested 300 deep") << nestedXml(300) << false;
    QTest::newRow("xml nested 50 deep") << nestedXml(50) << true;
    QTest::newRow("xml with empty arrays") << nestedXml(0).replace("<key>Deep</key>",
                                                                  "<key>Deep</key><array/>")
                                           << true;
    QTest::newRow("binary nested 200,000 deep") << chainedBinary(200000, 1) << false;
    QTest::newRow("binary nested 40 deep") << chainedBinary(40, 1) << true;
    // With loop the third array points at itself, a cycle that never ends.
    QTest::newRow("binary array holding itself") << chainedBinary(3, 1, true) << false;
    // Sixty-one arrays that each point twice at the next unfold into 2^60 paths to the last one,
    // though the file stays small. Eleven arrays unfold into 2^10 paths and must still read.
    QTest::newRow("binary shared children, 2^60 nodes") << chainedBinary(61, 2) << false;
    QTest::newRow("binary shared children, 2^10 nodes") << chainedBinary(11, 2) << true;
}

void TestPlistFile::hostileShapesAreRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, readable);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CSParameterOrder.plist"));
    QVERIFY(TestFiles::write(path, bytes));

    // Binary chains have an array at the root: readable means libplist parsed it.
    const PlistNode parsed = PlistNode::fromBytes(bytes);
    // bool(parsed) tells whether a node came back from the parse.
    QCOMPARE(bool(parsed), readable);
    const auto result = ParameterOrderFile::stampDistinctEntries(path);
    // Refused files must not be written and must still lay out as a single page, while readable
    // rows stop at the parse check.
    if (!readable) {
        QVERIFY(!result.written);
        QCOMPARE(TestFiles::read(path), bytes);
        QCOMPARE(MappingReader::read(path, std::nullopt).mapping.pageCount, 1);
    }
}

// Runs without a GUI application, since nothing here shows a widget.
QTEST_GUILESS_MAIN(TestPlistFile)
#include "tst_plistfile.moc"
