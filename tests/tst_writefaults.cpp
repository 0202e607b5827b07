// The editor's stamp, saves and recalls with one real write, sync, link or
// rename failing, as a full disk or a failing drive would make it fail. A
// helper process runs them with a shim preloaded that fails the Nth such call
// on the plug-in's folder, for N = 1, 2, ... until a run meets no failure.
#include "model/ParameterOrderFile.h"
#include "model/PlistKeys.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MAPPER_UNDER_ASAN
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define MAPPER_UNDER_ASAN
#endif

namespace {
const QString Plugin = "Synth One";

QByteArray initialPlist()
{
    QByteArray xml = TestFiles::orderPlist({"1 Volume", "2 Pan", "3 Cutoff", "2 Pan"});
    // Keys of Logic's own, which every write must carry over.
    xml.replace("<dict>\n", "<dict>\n\t<key>LogicOwnKey</key>\n\t<data>AAECAw==</data>\n"
                            "\t<key>LogicNumber</key>\n\t<real>0.25</real>\n");
    return xml;
}

// What the helper printed for one operation.
struct Outcome
{
    QString operation;
    bool injected = false;
    QString told;
};

const QStringList Successes = {"stamped", "New Mapping has been saved",
                               "Recalled mapping has been applied"};

// The start of what the user is told when an operation fails.
QString failureTitle(const QString &operation)
{
    if (operation == "stamp")
        return "stamp failed: ";
    return operation.startsWith("recall") ? QString("Mapping has not been recalled")
                                          : QString("Mapping has not been saved");
}

struct Run
{
    QTemporaryDir home;
    QString live;
    QString folder;

    Run()
    {
        live = TestFiles::logicPluginFile(QFileInfo(home.path()).canonicalFilePath(), Plugin);
        TestFiles::write(live, initialPlist());
        folder = QFileInfo(live).absolutePath();
    }

    // Runs the helper; `fault` holds the shim's settings, or is empty for a clean run.
    QVector<Outcome> operate(const QProcessEnvironment &fault, const QString &keep = {})
    {
        QProcess helper;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(fault);
        helper.setProcessEnvironment(environment);
        QStringList args{home.path(), live};
        if (!keep.isEmpty())
            args.append(keep);
        helper.start(QCoreApplication::applicationDirPath() + "/fault_saver", args);
        QVector<Outcome> outcomes;
        if (!helper.waitForFinished(60000) || helper.exitCode() != 0) {
            qWarning() << "the helper failed:" << helper.readAllStandardError();
            return outcomes;
        }
        const QStringList lines = QString::fromUtf8(helper.readAllStandardOutput()).split('\n');
        for (const QString &line : lines) {
            const QStringList fields = line.split('\t');
            if (fields.size() == 3)
                outcomes.append({fields[0], fields[1] == "1", fields[2]});
        }
        return outcomes;
    }
};

// The order, mode and unique lists as the model reads them, or nothing when
// the file does not read as a parameter-order file.
std::optional<QStringList> mappingOf(const QString &path)
{
    const auto file = ParameterOrderFile::read(path);
    if (!file.ok())
        return std::nullopt;
    QStringList mapping;
    for (const char *key : {PlistKeys::ControlSurfaceParameterOrder, PlistKeys::VexlanCSMode,
                            PlistKeys::VexlanCSUnique})
        mapping << QString::fromLatin1(key)
                << ParameterOrderFile::stringList(file.root, key).value_or(QStringList{"-"});
    return mapping;
}
} // namespace

class TestWriteFaults : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyFailureLeavesWholeFiles_data();
    void everyFailureLeavesWholeFiles();

private:
    // The live file after none, then each, of the helper's operations.
    QVector<QByteArray> m_states;
};

void TestWriteFaults::initTestCase()
{
#ifdef MAPPER_UNDER_ASAN
    // The shim would have to come after the sanitizer's runtime in the
    // preload list; this build leaves the sweep to the plain one.
    QSKIP("the write-fault shim is not preloaded into sanitizer builds");
#endif
    QVERIFY(QFileInfo(FAILWRITES_PATH).isFile());
    QVERIFY(QFileInfo(QCoreApplication::applicationDirPath() + "/fault_saver").isExecutable());

    // A clean run gives the file as each operation leaves it.
    Run run;
    QTemporaryDir keep;
    const QVector<Outcome> outcomes = run.operate({}, keep.path());
    QCOMPARE(outcomes.size(), 5);
    m_states = {initialPlist()};
    for (const Outcome &outcome : outcomes) {
        QVERIFY2(Successes.contains(outcome.told), qPrintable(outcome.told));
        QVERIFY(!outcome.injected);
        m_states.append(TestFiles::read(QDir(keep.path()).filePath(outcome.operation)));
    }
    // Initial, stamped, first save, second save: four different mappings;
    // the recalls bring back the first save and the stamped file.
    QStringList seen;
    for (int i = 0; i < 4; ++i) {
        const QString path = QDir(keep.path()).filePath(QString::number(i));
        TestFiles::write(path, m_states[i]);
        const auto mapping = mappingOf(path);
        QVERIFY(mapping);
        QVERIFY(!seen.contains(mapping->join('|')));
        seen << mapping->join('|');
    }
    QCOMPARE(m_states[4], m_states[2]);
    QCOMPARE(m_states[5], m_states[1]);
}

void TestWriteFaults::everyFailureLeavesWholeFiles_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("error");
    for (const char *call : {"write", "fsync", "link", "rename"})
        for (const char *error : {"ENOSPC", "EIO"})
            QTest::addRow("%s %s", call, error)
                << QString::fromLatin1(call) << QString::fromLatin1(error);
}

void TestWriteFaults::everyFailureLeavesWholeFiles()
{
    QFETCH(QString, call);
    QFETCH(QString, error);

    for (int n = 1;; ++n) {
        QVERIFY2(n < 200, "the helper never ran out of calls to fail");
        Run run;
        QProcessEnvironment fault;
        fault.insert("LD_PRELOAD", FAILWRITES_PATH);
        fault.insert("FAILWRITES_DIR", run.folder);
        fault.insert("FAILWRITES_CALL", call);
        fault.insert("FAILWRITES_AT", QString::number(n));
        fault.insert("FAILWRITES_ERRNO", error);
        const QVector<Outcome> outcomes = run.operate(fault);
        const QString where = QStringLiteral("failing %1 call %2: ").arg(call).arg(n);
        QVERIFY2(!outcomes.isEmpty(), qPrintable(where + "no outcome"));

        // Every operation before the failure succeeded; the one it hit told
        // the user it failed, and the helper stopped there.
        const Outcome &last = outcomes.last();
        for (const Outcome &outcome : outcomes.mid(0, outcomes.size() - 1))
            QVERIFY2(!outcome.injected && Successes.contains(outcome.told),
                     qPrintable(where + outcome.operation + " told " + outcome.told));
        if (!last.injected) {
            // Past the last call: everything ran and succeeded.
            QVERIFY2(outcomes.size() == 5 && Successes.contains(last.told),
                     qPrintable(where + last.operation + " told " + last.told));
            QVERIFY2(n > 1, "no call was ever failed: is the shim loaded?");
            QCOMPARE(TestFiles::read(run.live), m_states.last());
            return;
        }
        QVERIFY2(last.told.startsWith(failureTitle(last.operation)),
                 qPrintable(where + last.operation + " told " + last.told));

        // The live file is as the failed operation found it; each backup is
        // missing or a whole state the live file has had, and reads as one.
        QVERIFY2(TestFiles::read(run.live) == m_states[outcomes.size() - 1],
                 qPrintable(where + "the live file changed in " + last.operation));
        QVERIFY(mappingOf(run.live));
        const bool savedBefore = outcomes.size() > 2;
        for (const char *suffix : {PlistFiles::PreviousSuffix, PlistFiles::OriginalSuffix}) {
            const QString backup = run.live + '.' + QLatin1String(suffix);
            if (!QFileInfo::exists(backup)) {
                QVERIFY2(!savedBefore, qPrintable(where + backup + " is gone"));
                continue;
            }
            QVERIFY2(m_states.mid(0, outcomes.size()).contains(TestFiles::read(backup)) &&
                         mappingOf(backup),
                     qPrintable(where + backup + " is not a whole earlier file"));
        }
    }
}

QTEST_GUILESS_MAIN(TestWriteFaults)
#include "tst_writefaults.moc"
