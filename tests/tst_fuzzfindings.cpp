#include "fuzz/FuzzEntries.h"
#include "fuzz/ServerRig.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Every input a fuzz target once tripped over (fuzz/regressions/<target>/)
// and every seed it starts from (fuzz/corpus/<target>/) goes through that
// target's own code again: no crash, no sanitizer report, and each input
// handled as the target demands (a save that reads back as saved, a chart
// whose markup no name changes, a request refused with a message).
class TestFuzzFindings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void replay_data();
    void replay();

private:
    QTemporaryDir m_scratch;
    std::unique_ptr<ServerRig> m_server;
};

namespace {
const QStringList Targets{"plist_reader", "pick", "save_recall", "chart", "listing", "server"};

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

void TestFuzzFindings::initTestCase()
{
    QVERIFY(m_scratch.isValid());
    m_server = std::make_unique<ServerRig>(m_scratch.filePath("server"));
    QVERIFY2(m_server->setUpError().isEmpty(), qPrintable(m_server->setUpError()));
}

void TestFuzzFindings::replay_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("path");
    for (const QString &kind : {QStringLiteral("regressions"), QStringLiteral("corpus")}) {
        for (const QString &target : Targets) {
            const QDir folder(QStringLiteral(MAPPER_FUZZ_DIR "/%1/%2").arg(kind, target));
            for (const QString &name : folder.entryList(QDir::Files, QDir::Name))
                QTest::addRow("%s/%s/%s", qPrintable(kind), qPrintable(target), qPrintable(name))
                    << target << folder.filePath(name);
        }
    }
}

void TestFuzzFindings::replay()
{
    QFETCH(QString, target);
    QFETCH(QString, path);
    const QByteArray data = contentOf(path);
    const QString folder = m_scratch.filePath("plugin");
    QString problem;
    if (target == "plist_reader")
        problem = FuzzEntries::plistReader(data);
    else if (target == "pick")
        problem = FuzzEntries::pick(data, folder);
    else if (target == "save_recall")
        problem = FuzzEntries::saveRecall(data, folder);
    else if (target == "chart")
        problem = FuzzEntries::chart(data);
    else if (target == "listing")
        problem = FuzzEntries::listing(data);
    else
        problem = m_server->run(data);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

QTEST_GUILESS_MAIN(TestFuzzFindings)
#include "tst_fuzzfindings.moc"
