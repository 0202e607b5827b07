/*
 * Feeds the parameter order reader, the stamp, the save and the recall with crafted plist files,
 * XML written by hand and binary built with BinaryPlistBuilder, and checks that each is either
 * read as written or refused with a message naming the reason and the path. Helpers in the
 * anonymous namespace wrap XML bodies in a plist header, build long order lists in both formats,
 * write the bytes as CSParameterOrder.plist in a temporary folder and list what that folder holds.
 * A refusal is checked on every path that touches the file, and afterwards the bytes on disk must
 * be unchanged and no extra file left beside them. Each row uses its own temporary folder.
 */
#include "model/MappingReader.h"
#include "model/MappingStore.h"
#include "model/ParameterOrderFile.h"
#include "model/PlistKeys.h"
#include "model/RegularFileReader.h"
#include "support/BinaryPlistBuilder.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <functional>

#include <sys/stat.h>

// Files made to break the editor: each must be read as what it is or turned
// down with a message, never crash it, hang it, or be saved into something
// that reads back otherwise.
namespace {
// The key under which the order list sits in the root dictionary.
const QByteArray OrderKey = PlistKeys::ControlSurfaceParameterOrder;
// Plist declaration and DOCTYPE put before the XML bodies built by xmlPlist; some rows write their
// own header instead.
const QByteArray XmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";

QByteArray xmlPlist(const QByteArray &body)
{
    // Nothing is escaped here, so rows can place raw markup as the root's content.
    return XmlHead + "<plist version=\"1.0\">" + body + "</plist>";
}

QByteArray xmlOrder(const QByteArray &strings)
{
    // A root dictionary with the order list as its only key; `strings` goes in as is, as
    // ready-made <string> elements.
    return xmlPlist("<dict><key>" + OrderKey + "</key><array>" + strings + "</array></dict>");
}

// Entry i of a long order list: "1 Param 1", "2 Param 2", ...
QByteArray numbered(int i, char (&buffer)[48])
{
    // The result points into `buffer` without copying, so it is valid only until the buffer is
    // written again. The longest text two int values can give is 27 characters, under 48, so
    // snprintf's return is the length written.
    return QByteArray::fromRawData(buffer,
                                   std::snprintf(buffer, sizeof buffer, "%d Param %d", i, i));
}

QByteArray xmlWithEntries(int count)
{
    // The list is built with a single '@' as placeholder and the frame split there, so all entries
    // go into one reserved buffer.
    const QByteArray frame = xmlOrder("@");
    const qsizetype at = frame.indexOf('@');
    QByteArray xml;
    // About 40 bytes are reserved per entry: "<string>1000000 Param 1000000</string>" is 38 bytes.
    xml.reserve(frame.size() + qsizetype(count) * 40);
    xml.append(frame.left(at));
    char buffer[48];
    for (int i = 1; i <= count; ++i) {
        const int length =
            std::snprintf(buffer, sizeof buffer, "<string>%d Param %d</string>", i, i);
        xml.append(buffer, length);
    }
    // The part after '@' closes the array, the dictionary and the plist.
    return xml.append(frame.mid(at + 1));
}

QByteArray binaryWithEntries(int count)
{
    // Binary counterpart: one ASCII object per entry, all referenced from one array under
    // OrderKey.
    BinaryPlistBuilder plist;
    QVector<int> elements;
    elements.reserve(count);
    char buffer[48];
    for (int i = 1; i <= count; ++i)
        elements.append(plist.ascii(numbered(i, buffer)));
    const int order = plist.array(elements);
    return plist.bytes(plist.dictionary({{OrderKey, order}}));
}

// A binary file whose order list holds `entry` between two plain ones.
QByteArray binaryOrderWith(const std::function<int(BinaryPlistBuilder &)> &entry)
{
    BinaryPlistBuilder plist;
    // `entry` adds its object to the same builder and returns its reference, which sits second
    // between two ordinary entries.
    const int order = plist.array({plist.ascii("1 Volume"), entry(plist), plist.ascii("3 Mix")});
    return plist.bytes(plist.dictionary({{OrderKey, order}}));
}

QString writeOrderFile(const QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString path = dir.filePath(QStringLiteral("CSParameterOrder.plist"));
    // An empty path means the write failed.
    return TestFiles::write(path, bytes) ? path : QString();
}

QStringList filesIn(const QTemporaryDir &dir)
{
    // System entries are included so a pipe or a leftover temporary file would also be listed.
    return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
}

// A mapping of the file's layout with a change the file did not have.
Mapping editedMapping(const QString &path)
{
    // The read's error is not checked; slotList[0] needs at least one entry, so `path` must hold a
    // readable list.
    Mapping mapping = MappingReader::read(path, std::nullopt).mapping;
    // Slot 0 gets number 9 and the name Edited, which no duplicated-key row holds, so a save that
    // lost the edit would show on reading back.
    mapping.slotList[0].paramNum = QStringLiteral("9");
    mapping.slotList[0].parameter = QStringLiteral("Edited");
    return mapping;
}
} // namespace

class TestHostileFiles : public QObject
{
    Q_OBJECT
private slots:
    void textsWithNulAreRefused_data();
    void textsWithNulAreRefused();
    void duplicatedKeys_data();
    void duplicatedKeys();
    void xmlGuard_data();
    void xmlGuard();
    void bigOrderLists_data();
    void bigOrderLists();
    void sharedBodies_data();
    void sharedBodies();
    void specialFilesAreRefused_data();
    void specialFilesAreRefused();
    void fileChangingWhileRead_data();
    void fileChangingWhileRead();
};

void TestHostileFiles::textsWithNulAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // QString keeps its length, so the NUL stays in the middle of the text.
    const QString withNul = QStringLiteral("2 Pan") + QChar(0) + QStringLiteral("junk");
    // The é makes the text non-ASCII, so it must be stored as UTF-16.
    QTest::newRow("binary entry, UTF-16") << binaryOrderWith(
        [&](BinaryPlistBuilder &plist) { return plist.utf16(withNul + QStringLiteral("é")); });
    QTest::newRow("binary entry, ASCII") << binaryOrderWith(
        [&](BinaryPlistBuilder &plist) { return plist.ascii(withNul.toLatin1()); });
    {
        // The NUL text sits under another key, not in the order list, and still must turn the
        // whole file down.
        BinaryPlistBuilder plist;
        const int order = plist.texts({"1 Volume"});
        const int other = plist.utf16(withNul);
        QTest::newRow("binary, another key's text")
            << plist.bytes(plist.dictionary({{OrderKey, order}, {"Other", other}}));
    }
    {
        BinaryPlistBuilder plist;
        const int order = plist.texts({"1 Volume"});
        // The key holds a NUL right after the order key's name, so a reader that stopped at the
        // NUL would take it for the order key.
        const int key = plist.utf16(QString::fromLatin1(OrderKey) + QChar(0) + QStringLiteral("x"));
        // This overload takes each key as an object reference rather than as text.
        QTest::newRow("binary key")
            << plist.bytes(plist.dictionary(QVector<std::pair<int, int>>{{key, order}}));
    }
    // QByteArray(1, '\0') adds the NUL byte itself, where a string literal would end at it.
    QTest::newRow("XML, raw NUL byte") << xmlOrder("<string>1 Volume</string><string>2 Pan" +
                                                   QByteArray(1, '\0') + "junk</string>");
    // Character references to code point 0, here in decimal and on the next row in hexadecimal.
    QTest::newRow("XML, decimal reference") << xmlOrder("<string>2 Pan&#0;junk</string>");
    QTest::newRow("XML, hexadecimal reference") << xmlOrder("<string>2 Pan&#x0;junk</string>");
}

void TestHostileFiles::textsWithNulAreRefused()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = writeOrderFile(dir, bytes);

    // XML cannot hold a NUL, and libplist copies such a text short of its
    // length: nothing is written that would change it or read past it.
    const auto stamp = ParameterOrderFile::stampDistinctEntries(path);
    QVERIFY(!stamp.written);
    // The message names both the NUL and the file's path.
    QVERIFY2(stamp.error.contains(QLatin1String("NUL")), qPrintable(stamp.error));
    QVERIFY2(stamp.error.contains(path), qPrintable(stamp.error));
    const auto layout = MappingReader::read(path, std::nullopt);
    // Reading for the editor gives the same reason.
    QVERIFY(layout.error.contains(QLatin1String("NUL")));

    Mapping mapping;
    // A one-slot mapping to save; the save must be refused and leave the file's bytes alone.
    mapping.slotList = {ParameterEntry::empty(1, 0)};
    const auto saved = MappingStore::save(path, mapping);
    QVERIFY(!saved.ok());
    QCOMPARE(TestFiles::read(path), bytes);
    // Only the order file remains: the refused save left no backup or temporary file behind.
    QCOMPARE(filesIn(dir), QStringList{QStringLiteral("CSParameterOrder.plist")});
}

void TestHostileFiles::duplicatedKeys_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("refusedKey"); // empty: read, saved and read back alike

    // The root holds the order key plus `key` twice, once as ASCII and once as ASCII or UTF-16,
    // each with its own list; when `key` is the order key, the order key holds the first list.
    const auto binaryWithTwice = [](const QByteArray &key, bool asUtf16) {
        BinaryPlistBuilder plist;
        const int first = plist.texts({"1 First"});
        const int second = plist.texts({"1 Second"});
        const int secondKey = asUtf16 ? plist.utf16(QString::fromLatin1(key)) : plist.ascii(key);
        const int order = key == OrderKey ? first : plist.texts({"1 Volume"});
        return plist.bytes(plist.dictionary(QVector<std::pair<int, int>>{
            {plist.ascii(OrderKey), order}, {plist.ascii(key), first}, {secondKey, second}}));
    };
    QTest::newRow("binary order list twice")
        << binaryWithTwice(OrderKey, false) << QString::fromLatin1(OrderKey);
    QTest::newRow("binary mode twice")
        << binaryWithTwice(PlistKeys::VexlanCSMode, false) << QStringLiteral("VexlanCSMode");
    // The two spellings differ only in encoding and name the same key, so they still count as
    // twice.
    QTest::newRow("binary, once as ASCII, once as UTF-16")
        << binaryWithTwice(PlistKeys::VexlanCSMode, true) << QStringLiteral("VexlanCSMode");
    {
        BinaryPlistBuilder plist;
        // A nested dictionary with Name twice turns the whole file down, though its order list is
        // sound.
        const int inner =
            plist.dictionary({{"Name", plist.ascii("a")}, {"Name", plist.ascii("b")}});
        const int order = plist.texts({"1 Volume"});
        QTest::newRow("binary, twice in a nested dictionary")
            << plist.bytes(plist.dictionary({{OrderKey, order}, {"Extra", inner}}))
            << QStringLiteral("Name");
    }
    // XML duplicates are read, not refused: an empty refusedKey marks this row as read, saved and
    // read back.
    QTest::newRow("XML order list twice")
        << xmlPlist("<dict><key>ControlSurfaceParameterOrder</key><array><string>1 First</string>"
                    "</array><key>ControlSurfaceParameterOrder</key><array><string>1 Second"
                    "</string><string>2 Pan</string></array></dict>")
        << QString();
    QTest::newRow("XML mode twice")
        << xmlPlist("<dict><key>VexlanCSMode</key><array><string>1</string></array>"
                    "<key>ControlSurfaceParameterOrder</key><array><string>1 Volume</string>"
                    "</array><key>VexlanCSMode</key><array><string>0</string></array></dict>")
        << QString();
}

void TestHostileFiles::duplicatedKeys()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, refusedKey);
    QTemporaryDir dir;
    const QString path = writeOrderFile(dir, bytes);

    // Refused rows: read, stamp and save all turn the file down and leave its bytes as they were.
    if (!refusedKey.isEmpty()) {
        const auto file = ParameterOrderFile::read(path);
        QVERIFY(!file.ok());
        // The message quotes the key, e.g. "VexlanCSMode" twice.
        QVERIFY2(file.error.contains(QStringLiteral("\"%1\" twice").arg(refusedKey)),
                 qPrintable(file.error));
        QVERIFY(!ParameterOrderFile::stampDistinctEntries(path).written);
        Mapping mapping;
        mapping.slotList = {ParameterEntry::empty(1, 0)};
        QVERIFY(!MappingStore::save(path, mapping).ok());
        QCOMPARE(TestFiles::read(path), bytes);
        return;
    }

    // libplist's XML reader keeps the last of the two: that is what the
    // editor shows, and what it saves reads back as saved.
    const Mapping mapping = editedMapping(path);
    const auto saved = MappingStore::save(path, mapping);
    QVERIFY2(saved.ok(), qPrintable(saved.error));
    const auto back = MappingReader::read(path, std::nullopt);
    QVERIFY(back.error.isEmpty());
    QCOMPARE(MappingStore::entriesFor(back.mapping.slotList),
             MappingStore::entriesFor(mapping.slotList));
    QCOMPARE(back.mapping.mode, mapping.mode);
    const QByteArray written = TestFiles::read(path);
    // The saved file names each key once, so the duplicate is gone after a save.
    QCOMPARE(written.count("<key>ControlSurfaceParameterOrder</key>"), 1);
    QCOMPARE(written.count("<key>VexlanCSMode</key>"), 1);
}

void TestHostileFiles::xmlGuard_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("problem");   // empty: readable
    QTest::addColumn<QStringList>("order"); // as read, when readable

    // Deep enough that libplist's recursive free or writer overflows the
    // stack, should the nesting get past the guard.
    const int deep = 200000;
    // Closes every array opened below, so each row is balanced markup if the nesting ever gets
    // through.
    const QByteArray closeAll = QByteArray("</array>").repeated(deep);
    const QStringList none;
    const QString tooDeep = QStringLiteral("nested deeper than 256 levels");
    const QString inLiteral = QStringLiteral("markup characters inside a DOCTYPE literal");
    // '</array' inside <? ... ?> is not an end tag, so each repetition opens one more array and
    // the depth passes 256.
    QTest::newRow("end tag inside a processing instruction")
        << xmlPlist(QByteArray("<array><?x </array?>").repeated(deep) + closeAll) << tooDeep
        << none;
    // The instruction ends at the first '?>' with one quote inside it; a scanner pairing quotes
    // would skip the end tag that follows, so a lone quote is refused.
    QTest::newRow("lone quote in a processing instruction")
        << xmlPlist(QByteArray("<array><?x \"?></array>\"?>").repeated(deep) + closeAll)
        << QStringLiteral("a lone '\"' inside a processing instruction") << none;
    // A '<' inside an attribute value is refused; read as a comment opener it would hide all the
    // markup up to '-->'.
    QTest::newRow("comment opener in a quoted attribute")
        << (XmlHead + "<plist version=\"<!--\">" + QByteArray("<array>").repeated(deep) +
            "<!-- -->" + closeAll + "</plist>")
        << QStringLiteral("'<' or NUL inside an attribute value") << none;
    // A '>' inside a single-quoted attribute would end the tag early for a scanner that ignores
    // single quotes, so it is refused.
    QTest::newRow("'>' in a single-quoted attribute")
        << (XmlHead + "<plist version='>" + QByteArray("<array>").repeated(deep) + closeAll +
            "'></plist>")
        << QStringLiteral("'>' or '\"' inside a single-quoted attribute value") << none;
    // End tags inside CDATA are text, so each repetition still nests one array deeper.
    QTest::newRow("CDATA holding end tags")
        << xmlPlist(
               QByteArray("<array><string><![CDATA[</array></array>]]></string>").repeated(deep) +
               closeAll)
        << tooDeep << none;
    // The entity value holds 200000 end tags inside a DOCTYPE literal, and markup characters in
    // such a literal are refused.
    QTest::newRow("DOCTYPE subset holding end tags")
        << ("<!DOCTYPE plist [<!ENTITY e \"" + closeAll + "\">]><plist>" +
            QByteArray("<array>").repeated(deep) + closeAll + "</plist>")
        << inLiteral << none;
    // The single-quoted entity value runs past ']>' and the whole deep body, so the document
    // proper starts only at the last <plist>; such a literal is refused too.
    QTest::newRow("DOCTYPE subset ended early in single quotes")
        << ("<!DOCTYPE plist [<!ENTITY e ']><plist>" + QByteArray("<array>").repeated(deep) +
            closeAll + "</plist>'>]><plist><dict/></plist>")
        << inLiteral << none;
    // A subset holding only plain declarations, a comment and an instruction is passed over, and
    // the depth after it is counted as usual.
    QTest::newRow("nested deep through a DOCTYPE subset")
        << ("<!DOCTYPE plist [<!ENTITY e \"x\"><!-- c --><?pi y?>]><plist>" +
            QByteArray("<array>").repeated(deep) + closeAll + "</plist>")
        << tooDeep << none;

    // Readable rows: comments, instructions, CDATA, and character and entity references must
    // resolve to exactly these strings.
    QTest::newRow("comments, instructions, CDATA, references")
        << QByteArray("<?xml version='1.0' encoding=\"UTF-8\"?>\n<!-- made by hand -->\n"
                      "<plist version='1.0'><dict><!-- c --><key>ControlSurfaceParameterOrder</key>"
                      "<array><?tool x=\"1\"?><string><![CDATA[1 <array> & </dict>]]></string>"
                      "<string>2 &lt;Pan&gt; &#x263A; &#38; &amp;</string></array></dict></plist>")
        << QString() << QStringList{"1 <array> & </dict>", "2 <Pan> ☺ & &"};
    // A DOCTYPE with a single-quoted system literal and an internal subset holding a
    // parameter-entity reference reads normally.
    QTest::newRow("DOCTYPE with an internal subset")
        << QByteArray("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                      "'http://www.apple.com/DTDs/PropertyList-1.0.dtd' [\n"
                      "  <!ENTITY note \"a b\"> <!-- c --> <?pi y?> %pe;\n]>"
                      "<plist version=\"1.0\"><dict><key>ControlSurfaceParameterOrder</key><array>"
                      "<string>1 Volume</string></array></dict></plist>")
        << QString() << QStringList{"1 Volume"};
    // Start tags inside CDATA are text: 1000 of them become one string and add no depth.
    QTest::newRow("CDATA holding start tags")
        << xmlOrder("<string><![CDATA[" + QByteArray("<array>").repeated(1000) + "]]></string>")
        << QString() << QStringList{QStringLiteral("<array>").repeated(1000)};
}

void TestHostileFiles::xmlGuard()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, problem);
    QFETCH(QStringList, order);

    // parse works on bytes in memory; the name given appears only in the message.
    const auto file = ParameterOrderFile::parse(bytes, QStringLiteral("hostile.plist"));
    QCOMPARE(file.ok(), problem.isEmpty());
    if (!file.ok()) {
        // Messages begin with the name and "cannot be read: ", followed by the reason.
        QVERIFY2(file.error.startsWith(QLatin1String("hostile.plist cannot be read: ")) &&
                     file.error.contains(problem),
                 qPrintable(file.error));
        return;
    }
    QCOMPARE(ParameterOrderFile::stringList(file.root, PlistKeys::ControlSurfaceParameterOrder),
             order);
}

void TestHostileFiles::bigOrderLists_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("entries"); // -1: refused

    // Rows on either side of the 200000-value limit: a million entries are refused on reading,
    // while 120,000 are read.
    QTest::newRow("a million entries, XML") << xmlWithEntries(1000000) << -1;
    QTest::newRow("a million entries, binary") << binaryWithEntries(1000000) << -1;
    QTest::newRow("120,000 entries, XML") << xmlWithEntries(120000) << 120000;
    QTest::newRow("120,000 entries, binary") << binaryWithEntries(120000) << 120000;
}

void TestHostileFiles::bigOrderLists()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, entries);
    QTemporaryDir dir;
    const QString path = writeOrderFile(dir, bytes);

    // What a pick does first.
    const auto stamp = ParameterOrderFile::stampDistinctEntries(path);
    // In these rows the stamp never writes: the list has too many values, or the stamped file
    // would be too large.
    QVERIFY(!stamp.written);
    if (entries < 0) {
        QVERIFY2(stamp.error.contains(QLatin1String("more than 200000 values")),
                 qPrintable(stamp.error));
        // When the file is refused, no root is returned.
        QVERIFY(!stamp.root);
        return;
    }
    // The stamp would double the file past what the editor reads back: it
    // leaves the file alone and still offers the parameters.
    QVERIFY2(stamp.error.contains(QLatin1String("would hold more than")), qPrintable(stamp.error));
    QCOMPARE(stamp.order.size(), entries);
    QCOMPARE(stamp.order.last(), QStringLiteral("%1 Param %1").arg(entries));
    // unique holds one entry more than the order list: 120001 for 120000 entries.
    QCOMPARE(stamp.unique.size(), entries + 1);
    // The file on disk keeps its bytes.
    QCOMPARE(TestFiles::read(path), bytes);
}

void TestHostileFiles::sharedBodies_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("sharing"); // readable: that many arrays of that many texts; -1 refused

    const auto sharedBody = [](int count) {
        // The root lists `count` arrays, all one body that lists `count` texts.
        BinaryPlistBuilder plist;
        const int text = plist.ascii("x");
        // The reference the next object will get, that of the body array built on the next line,
        // which every sharing copy points back to.
        const int first = plist.nextObject();
        const int body = plist.array(QVector<int>(count, text));
        QVector<int> arrays{body};
        while (arrays.size() < count)
            arrays.append(plist.sharing(first));
        return plist.bytes(plist.array(arrays));
    };
    QTest::newRow("150,000 objects sharing a body of 150,000") << sharedBody(150000) << -1;
    QTest::newRow("400 objects sharing a body of 400") << sharedBody(400) << 400;
}

void TestHostileFiles::sharedBodies()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, sharing);
    QString problem;
    // Read straight from bytes, with no file involved.
    const PlistNode root = PlistNode::fromBytes(bytes, &problem);
    if (sharing < 0) {
        QVERIFY(!root);
        QVERIFY2(problem.contains(QLatin1String("more than 200000 values")), qPrintable(problem));
        return;
    }
    QVERIFY2(root, qPrintable(problem));
    // The root holds `sharing` arrays, and the last one, a shared copy, must still list every
    // text.
    QCOMPARE(plist_array_get_size(root.get()), uint32_t(sharing));
    const plist_t last = plist_array_get_item(root.get(), uint32_t(sharing - 1));
    QCOMPARE(PlistValues::stringArray(last), QStringList(sharing, QStringLiteral("x")));
}

void TestHostileFiles::specialFilesAreRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("notAFile"); // a recall must not put a file in its place

    // Each kind is made at the order file's path: a FIFO, a folder, a link to a device, a link to
    // a missing target, a sparse file one byte over the cap, or a link to a /proc file.
    QTest::newRow("named pipe") << "fifo"
                                << "is a named pipe, not a file" << true;
    QTest::newRow("folder") << "folder"
                            << "is a folder, not a file" << true;
    QTest::newRow("link to /dev/zero") << "/dev/zero"
                                       << "is a device, not a file" << true;
    QTest::newRow("link to a missing file") << "dangling"
                                            << "cannot read" << false;
    QTest::newRow("larger than the cap") << "huge"
                                         << "is larger than 64 MiB" << false;
    // Files of /proc say they are empty and then give bytes.
    QTest::newRow("link to a file of /proc") << "/proc/self/status"
                                             << "changed while it was read" << false;
}

void TestHostileFiles::specialFilesAreRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QFETCH(bool, notAFile);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CSParameterOrder.plist"));
    const QByteArray name = QFile::encodeName(path);
    // Kinds starting with '/' are link targets on this system; the row is skipped where that path
    // does not exist.
    if (kind.startsWith(QLatin1Char('/')) && !QFileInfo::exists(kind))
        QSKIP("this system has no such file");
    if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(path));
    else if (kind == QLatin1String("dangling"))
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), path));
    else if (kind == QLatin1String("huge"))
        QVERIFY(TestFiles::write(path, "x") &&
                QFile(path).resize(RegularFileReader::DefaultMaxBytes + 1)); // sparse
    else
        QVERIFY(QFile::link(kind, path));
    // File type and inode of the path before any call, taken with lstat so a link is described
    // itself, not its target.
    struct stat before
    {
    };
    QCOMPARE(::lstat(name.constData(), &before), 0);

    QString error;
    // readBytes gives no bytes and an error naming both the reason and the path.
    QVERIFY(ParameterOrderFile::readBytes(path, &error).isEmpty());
    QVERIFY2(error.contains(message) && error.contains(path), qPrintable(error));
    const auto stamp = ParameterOrderFile::stampDistinctEntries(path);
    QVERIFY(!stamp.written);
    QVERIFY(stamp.error.contains(message));
    Mapping mapping;
    mapping.slotList = {ParameterEntry::empty(1, 0)};
    // Saving over the special file is refused with the same reason.
    QVERIFY(MappingStore::save(path, mapping).error.contains(message));

    // Nor is a backup recalled over it when it stands in the live file's place...
    const QByteArray good = TestFiles::orderPlist({QStringLiteral("1 Gain")});
    const QString backup = MappingStore::backupPath(path, MappingStore::Backup::Previous);
    QVERIFY(TestFiles::write(backup, good));
    // For a pipe, a folder or a device link, the refused recall must leave the path's type and
    // inode as they were, so no file took its place.
    if (notAFile) {
        const auto recalled = MappingStore::recall(path, MappingStore::Backup::Previous);
        QVERIFY2(recalled.error.contains(message), qPrintable(recalled.error));
        struct stat after
        {
        };
        QCOMPARE(::lstat(name.constData(), &after), 0);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_ino, before.st_ino);
    }

    // ... nor recalled from a backup's place over a good file.
    QVERIFY(QFile::remove(backup));
    QTemporaryDir other;
    const QString live = writeOrderFile(other, good);
    const QByteArray moved =
        QFile::encodeName(MappingStore::backupPath(live, MappingStore::Backup::Previous));
    // The special file is moved to where the live file's backup would be; recalling it must fail
    // with the same reason and keep the live file's bytes.
    QCOMPARE(std::rename(name.constData(), moved.constData()), 0);
    const auto recalled = MappingStore::recall(live, MappingStore::Backup::Previous);
    QVERIFY2(recalled.error.contains(message), qPrintable(recalled.error));
    QCOMPARE(TestFiles::read(live), good);
}

void TestHostileFiles::fileChangingWhileRead_data()
{
    QTest::addColumn<int>("sizeAfter"); // the size the file has once its size was taken
    QTest::addColumn<bool>("readable");
    QTest::newRow("shrinks") << 10 << false;
    QTest::newRow("grows") << 200 << false;
    // Only an unchanged size reads; a file emptied after its size was taken is refused too, not
    // read as empty.
    QTest::newRow("stays") << 100 << true;
    QTest::newRow("emptied") << 0 << false;
}

void TestHostileFiles::fileChangingWhileRead()
{
    QFETCH(int, sizeAfter);
    QFETCH(bool, readable);
    QTemporaryDir dir;
    const QString path = writeOrderFile(dir, QByteArray(100, 'a'));
    // The callback resizes the file after the reader has taken its size, so the bytes read
    // afterward no longer match that size.
    const RegularFileReader reader(RegularFileReader::DefaultMaxBytes,
                                   [&] { QVERIFY(QFile(path).resize(sizeAfter)); });

    const auto file = reader.read(path);
    QCOMPARE(file.ok(), readable);
    if (readable)
        QCOMPARE(file.bytes, QByteArray(100, 'a'));
    else
        QVERIFY2(file.error.contains(QLatin1String("changed while it was read")),
                 qPrintable(file.error));
}

QTEST_GUILESS_MAIN(TestHostileFiles)
#include "tst_hostilefiles.moc"
