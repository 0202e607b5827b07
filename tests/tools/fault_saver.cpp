// Runs the file operations of an editing session on the one plug-in of the
// home folder it is given (its file is the second argument), in order: the stamp, two saves, the
// recall of the previous and of the original backup. It prints one line per operation,
//   <operation> TAB <failure injected during it: 0 or 1> TAB <what the user was told>
// and stops after the first one that fails. With a third argument (a folder) it copies
// the live file into that folder after each operation that succeeded, named
// after the operation.
#include "editor/EditorSession.h"
#include "editor/FileActions.h"
#include "model/ParameterOrderFile.h"
#include "support/PromptRecorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <dlfcn.h>

#include <cstdio>
#include <functional>

namespace {
// How many failures the preloaded fault shim has injected; 0 without it.
int injectedSoFar()
{
    using Injected = int (*)();
    static const auto injected =
        reinterpret_cast<Injected>(dlsym(RTLD_DEFAULT, "failwrites_injected"));
    return injected ? injected() : 0;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3)
        return 2;
    const QString live = args[2];
    const QString keep = args.size() > 3 ? args[3] : QString();
    PromptRecorder prompts;
    RecordingOpener opener;
    EditorSession session(args[1], prompts, opener);
    session.scanPlugins();

    // Each operation returns what the user is told, or for the stamp (which
    // tells the user nothing) its own result.
    const auto lastAlert = [&] {
        return prompts.alerts.isEmpty() ? QString() : prompts.alerts.last().first;
    };
    const auto save = [&](int row, int control) {
        session.selectParameterRow(row);
        session.clickControl(control);
        session.files().saveMapping();
        return lastAlert();
    };
    const auto recall = [&](MappingStore::Backup backup) {
        session.files().recallBackup(backup);
        return lastAlert();
    };
    const QVector<QPair<QString, std::function<QString()>>> operations = {
        {QStringLiteral("stamp"),
         [&] {
             const auto stamp = ParameterOrderFile::stampDistinctEntries(live);
             if (!stamp.written)
                 return QStringLiteral("stamp failed: ") + stamp.error;
             // The session picks the file stamped, as the editor would.
             session.selectPlugin(0);
             session.pickSelectedPlugin();
             if (!session.document().isEditable())
                 return QStringLiteral("not loaded");
             return QStringLiteral("stamped");
         }},
        {QStringLiteral("first-save"), [&] { return save(3, 0); }},
        {QStringLiteral("second-save"), [&] { return save(1, 0); }},
        {QStringLiteral("recall-previous"), [&] { return recall(MappingStore::Backup::Previous); }},
        {QStringLiteral("recall-original"), [&] { return recall(MappingStore::Backup::Original); }},
    };
    const QStringList succeeded = {QStringLiteral("stamped"),
                                   QStringLiteral("New Mapping has been saved"),
                                   QStringLiteral("Recalled mapping has been applied")};
    for (const auto &[name, operation] : operations) {
        const int before = injectedSoFar();
        const QString told = operation();
        std::printf("%s\t%d\t%s\n", qPrintable(name), injectedSoFar() > before ? 1 : 0,
                    qPrintable(told));
        std::fflush(stdout);
        if (!succeeded.contains(told))
            return 0;
        if (!keep.isEmpty() && !QFile::copy(live, QDir(keep).filePath(name)))
            return 3;
    }
    return 0;
}
