/*
 * Checks the printable overlay from start to finish. A session fixture loads a mapping whose slots
 * all have different names. OverlayPrinter renders the session's sheets as PDF bytes. The external
 * pdfinfo and pdftotext tools then read back the page count and each page's text, so every sheet
 * can be checked for its page header, its mode and exactly the slots that controller page shows.
 * Other cases work the File menu's export and print actions through a shown window. They answer
 * the modal save or preview dialog from a zero-delay timer, which fires once the dialog's own
 * event loop is running.
 */
#include "cloud/CloudClient.h"
#include "editor/CloudActions.h"
#include "editor/EditorSession.h"
#include "editor/OverlayExport.h"
#include "model/ControllerLayout.h"
#include "support/CloudFixture.h"
#include "support/PromptRecorder.h"
#include "support/SessionFixture.h"
#include "support/TestFiles.h"
#include "ui/MainWindow.h"
#include "ui/OverlayPrinter.h"
#include "ui/ViewController.h"
#include "ui/WindowActions.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The name on slot `slot`: one word, never a part of another slot's name.
QString slotName(int slot)
{
    // Slot 3 falls on page 1 in both modes, so every PDF case checks that this word comes through
    // text extraction whole.
    if (slot == 3)
        return QStringLiteral("Cutoff"); // a font draws "ff" as one glyph unless told not to
    // Three zero-padded digits give names of equal length, e.g. slot 7 gives "Knob007" and slot 70
    // gives "Knob070", so no name contains another for up to 1000 slots.
    return QStringLiteral("Knob%1").arg(slot, 3, 10, QLatin1Char('0'));
}

// Builds one parameter-order line per slot in slot order, as "<slot+1> <name>", e.g. "1 Knob000"
// and "4 Cutoff".
QStringList namedOrder(int count)
{
    QStringList order;
    for (int slot = 0; slot < count; ++slot)
        order << QStringLiteral("%1 %2").arg(slot + 1).arg(slotName(slot));
    return order;
}

// The slots the controller shows on `page`: the paged controls' slots of that
// page, and in instrument mode the home page's faders, pan knobs and LED buttons.
QList<int> slotsOnPage(PluginMode mode, int page)
{
    QList<int> shown;
    // The encoders and buttons of one page: 12 controls in instrument mode, 8 encoders in
    // insert/effect mode.
    const int paged = mode == PluginMode::Instrument ? 12 : 8;
    // Page 1 starts at slot 0. Later pages follow the 37 home slots in instrument mode (page 3: 37
    // + 12 = 49) or the first 8 slots in insert/effect mode (page 2: 8).
    const int first =
        page == 1 ? 0 : (mode == PluginMode::Instrument ? 37 : 8) + (page - 2) * paged;
    for (int i = 0; i < paged; ++i)
        shown << first + i;
    // Slots 12 to 36 are the home families and are added for every page, including page 1, whose
    // paged range 0-11 they follow.
    if (mode == PluginMode::Instrument)
        for (int slot = 12; slot <= 36; ++slot)
            shown << slot;
    return shown;
}

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A program that fails to start, runs past 30 seconds or exits non-zero yields an empty
    // string, which the callers then fail to match.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

int pdfPageCount(const QString &pdf)
{
    // Reads the "Pages:" line of pdfinfo, giving -1 when the tool failed or the line is missing,
    // which never equals a real page count.
    const auto match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                           .match(run(QStringLiteral("pdfinfo"), {pdf}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QString pdfPageText(const QString &pdf, int page)
{
    const QString n = QString::number(page);
    // Giving -f and -l the same number limits extraction to that one page, and "-" sends the text
    // to standard output.
    return run(QStringLiteral("pdftotext"), {"-f", n, "-l", n, pdf, "-"});
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only when the whole buffer was written; a short write counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestOverlay : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pdfHasASheetPerControllerPage_data();
    void pdfHasASheetPerControllerPage();
    void exportWritesThePdfBesideTheFile();
    void folderInTheWayIsReportedAndNothingWritten();
    void printPreviewShowsEverySheet();
};

void TestOverlay::initTestCase()
{
    // Redirects standard locations to test ones, while findExecutable still searches the PATH.
    QStandardPaths::setTestModeEnabled(true);
    // Failing in initTestCase stops every test function, since none can read a PDF back without
    // these tools.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty() ||
        QStandardPaths::findExecutable("pdfinfo").isEmpty())
        QFAIL("pdftotext and pdfinfo (poppler-utils, installed by scripts/install-deps) are "
              "needed to read the overlay back");
}

void TestOverlay::pdfHasASheetPerControllerPage_data()
{
    QTest::addColumn<PluginMode>("mode");
    QTest::addColumn<int>("pages");
    QTest::newRow("instrument, three pages") << PluginMode::Instrument << 3;
    QTest::newRow("insert/effect, two pages") << PluginMode::InsertEffect << 2;
    // A one-page instrument layout has 37 slots, and all of them must be on the single home sheet.
    QTest::newRow("instrument, the home page only") << PluginMode::Instrument << 1;
}

void TestOverlay::pdfHasASheetPerControllerPage()
{
    QFETCH(PluginMode, mode);
    QFETCH(int, pages);

    SessionFixture editor;
    // One distinct name per slot of the layout, passed as both lists the fixture loads.
    const QStringList order = namedOrder(ControllerLayout::slotCount(mode, pages));
    QVERIFY(editor.load(modeNumber(mode), order, order));
    QCOMPARE(editor.session.document().pageCount(), pages);
    editor.session.showPage(pages); // the page on show does not matter

    const QByteArray bytes = OverlayPrinter::pdf(editor.session.overlay().sheets());
    // A PDF begins with "%PDF"; anything else means rendering failed before the tools ever see it.
    QVERIFY(bytes.startsWith("%PDF"));
    const QString pdf = editor.home.filePath("overlay.pdf");
    QVERIFY(writeFile(pdf, bytes));

    QCOMPARE(pdfPageCount(pdf), pages);
    const QString modeText = mode == PluginMode::Instrument ? QStringLiteral("Instrument mode")
                                                            : QStringLiteral("Insert/Effect mode");
    for (int page = 1; page <= pages; ++page) {
        const QString text = pdfPageText(pdf, page);
        QVERIFY2(text.contains(QStringLiteral("Page %1 of %2").arg(page).arg(pages)),
                 qPrintable(text));
        QVERIFY(text.contains("Synth"));
        QVERIFY2(text.contains(modeText), qPrintable(text));
        const QList<int> shown = slotsOnPage(mode, page);
        for (int slot : shown)
            QVERIFY2(text.contains(slotName(slot)),
                     qPrintable(QStringLiteral("page %1 lacks %2").arg(page).arg(slotName(slot))));
        // The paged controls of every other page are not on this sheet.
        for (int other = 1; other <= pages; ++other) {
            // Home-family slots are in every instrument page's shown list, so only the encoders
            // and buttons of other pages must be absent.
            for (int slot : slotsOnPage(mode, other))
                if (!shown.contains(slot))
                    QVERIFY2(!text.contains(slotName(slot)),
                             qPrintable(
                                 QStringLiteral("page %1 shows %2").arg(page).arg(slotName(slot))));
        }
    }
}

void TestOverlay::exportWritesThePdfBesideTheFile()
{
    QTemporaryDir home;
    TestFiles::writeTwoPlugins(home.path());
    PromptRecorder alerts;
    RecordingOpener opener;
    EditorSession session(home.path(), alerts, opener);
    CloudFixture cloudParts(QStringLiteral("http://127.0.0.1:9/"));
    CloudActions cloud(cloudParts.client, cloudParts.credentials, session, alerts);
    MainWindow window(session, cloud);
    window.show();

    // Both commands are in the File menu, and wait for a mapping.
    const WindowActions &actions = window.content().actions();
    QMap<QString, QAction *> file;
    // Menu texts carry '&' mnemonics, which are stripped before the titles are matched.
    for (QAction *entry : window.menuBar()->actions())
        if (entry->text().remove(u'&') == "File")
            for (QAction *action : entry->menu()->actions())
                file[action->text().remove(u'&')] = action;
    QCOMPARE(file.value("Print Overlay…"), actions.printOverlay);
    QCOMPARE(file.value("Export Overlay as PDF…"), actions.exportOverlay);
    QVERIFY(!actions.exportOverlay->isEnabled());
    QVERIFY(!actions.printOverlay->isEnabled());

    // Selecting the plug-in loads its mapping, and that enables both overlay actions.
    for (int row = 0; row < session.catalogue().rowCount(); ++row)
        if (session.catalogue().entryAt(row)->plugin == "Synth One")
            session.selectPlugin(row);
    QVERIFY(actions.exportOverlay->isEnabled());
    QVERIFY(actions.printOverlay->isEnabled());
    const QString live = session.document().filePath();
    const QString beside = live + ".pdf";
    // The PDF name appends ".pdf" to the full file name rather than replacing its extension.
    QCOMPARE(QFileInfo(beside).fileName(), "CSParameterOrder.plist.pdf");

    // The dialog proposes the file beside the parameter-order file.
    QString proposed;
    // trigger() blocks in the dialog's modal loop; this zero-delay timer runs inside that loop,
    // records the proposed path and accepts, so the export goes on.
    QTimer::singleShot(0, &window, [&proposed] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        proposed = dialog->selectedFiles().value(0);
        static_cast<QDialog *>(dialog)->accept();
    });
    actions.exportOverlay->trigger();

    QCOMPARE(proposed, beside);
    QVERIFY(alerts.alerts.isEmpty());
    // After a successful write the PDF is handed to the opener exactly once, under the same path.
    QCOMPARE(opener.opened, QStringList{beside});
    QCOMPARE(pdfPageCount(beside), 2);
    QVERIFY(pdfPageText(beside, 1).contains("Master Volume"));
    QVERIFY(pdfPageText(beside, 2).contains("Page 2 of 2"));
}

void TestOverlay::folderInTheWayIsReportedAndNothingWritten()
{
    SessionFixture editor;
    const QStringList order = namedOrder(8);
    QVERIFY(editor.load(0, order, order));
    OverlayExport &overlay = editor.session.overlay();
    const QString path = overlay.defaultPdfPath();
    QCOMPARE(path, editor.path + ".pdf");
    // A directory at the PDF's own path makes opening that path as a file fail.
    QVERIFY(QDir().mkpath(path));
    const QDir folder = QFileInfo(editor.path).absoluteDir();
    // Taken after mkpath, so the listing already holds the directory and must stay unchanged.
    const QStringList before = folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    const QByteArray pdf = OverlayPrinter::pdf(overlay.sheets());
    QVERIFY(!pdf.isEmpty());
    // writePdf reports failure both by returning false and through the session's alerts.
    QVERIFY(!overlay.writePdf(path, pdf));

    QCOMPARE(editor.alerts.alerts.size(), 1);
    QCOMPARE(editor.alerts.alerts[0].first, "Overlay has not been written");
    // The message names the path and then gives a reason after ": ".
    QVERIFY2(editor.alerts.alerts[0].second.startsWith("cannot write " + path + ": "),
             qPrintable(editor.alerts.alerts[0].second));
    // The directory in the way is neither removed nor written into.
    QVERIFY(QFileInfo(path).isDir());
    QVERIFY(QDir(path).isEmpty());
    // Nothing half-written is left beside the file either.
    QCOMPARE(folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QVERIFY(editor.opener.opened.isEmpty());
}

void TestOverlay::printPreviewShowsEverySheet()
{
    QTemporaryDir home;
    TestFiles::writeTwoPlugins(home.path());
    PromptRecorder alerts;
    ViewController view(home.path(), &alerts);
    view.show();
    EditorSession &session = view.session();
    for (int row = 0; row < session.catalogue().rowCount(); ++row)
        if (session.catalogue().entryAt(row)->plugin == "Synth One")
            session.selectPlugin(row);
    QCOMPARE(session.document().pageCount(), 2);
    // Adds a third page through the edits; the preview must count it.
    session.edits().addPage();

    int sheets = -1;
    // As above, the timer runs inside the preview's modal loop, counts its pages and then rejects
    // the dialog.
    QTimer::singleShot(0, &view, [&sheets] {
        auto *preview = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
        QVERIFY(preview);
        auto *pages = preview->findChild<QPrintPreviewWidget *>();
        QVERIFY(pages);
        sheets = pages->pageCount();
        preview->reject();
    });
    view.actions().printOverlay->trigger();
    QCOMPARE(sheets, 3);
    QVERIFY(alerts.alerts.isEmpty());
}

QTEST_MAIN(TestOverlay)
#include "tst_overlay.moc"
