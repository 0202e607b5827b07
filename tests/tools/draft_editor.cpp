// Picks the one plug-in of the home folder it is given, lays it out in
// instrument mode and edits it, keeping drafts in the data folder it is
// given. Once the saved data holds the edits it prints the edited mapping and
// a last line "drafted", then waits to be killed.
#include "editor/DraftKeeper.h"
#include "editor/EditorSession.h"
#include "store/SavedDataStore.h"
#include "support/MappingText.h"
#include "support/PromptRecorder.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3)
        return 2;
    PromptRecorder prompts;
    RecordingOpener opener;
    SavedDataStore store(args[2]);
    EditorSession session(args[1], prompts, opener);
    DraftKeeper drafts(session, store, prompts);

    session.scanPlugins();
    session.selectPlugin(0);
    session.pickSelectedPlugin();
    session.switchMode(PluginMode::Instrument);
    if (!session.loadedPlugin() || !prompts.alerts.isEmpty())
        return 1;
    // Two parameters on the home page, a new page, and one on it.
    session.selectParameterRow(2);
    session.clickControl(14); // Fader 3
    session.clickControl(0);  // Encoder 1, with the next parameter
    session.edits().addPage();
    session.selectParameterRow(5);
    session.clickControl(3); // Encoder 4 of page 2

    bool printed = false;
    QObject::connect(&drafts, &DraftKeeper::draftsWritten, [&] {
        if (printed || session.document().undoStack().index() != 4)
            return;
        printed = true;
        std::printf("%sdrafted\n", qPrintable(mappingText(session.document().mapping())));
        std::fflush(stdout);
    });
    return app.exec();
}
