#pragma once

#include "editor/EditorSession.h"
#include "model/ControllerLayout.h"
#include "support/PromptRecorder.h"
#include "support/TestFiles.h"

#include <QTemporaryDir>

// The control the user knows by this name ("Encoder 1", "Fader 3"), or -1.
inline int controlNamed(const QString &name)
{
    for (int control = 0; control < ControllerLayout::ControlCount; ++control)
        if (ControllerLayout::controlName(control) == name)
            return control;
    return -1;
}

// A home folder with one Logic plug-in, "Synth", and an editing session over it.
struct SessionFixture
{
    QTemporaryDir home;
    PromptRecorder alerts;
    RecordingOpener opener;
    EditorSession session{home.path(), alerts, opener};
    QString path = TestFiles::logicPluginFile(home.path(), QStringLiteral("Synth"));

    // Writes the plug-in's file with these lists and the mode, then picks it
    // as the user would; true when it loaded in that mode.
    bool load(int mode, const QStringList &order, const QStringList &unique)
    {
        const QStringList modeList{QString::number(mode)};
        if (!TestFiles::write(path, TestFiles::orderPlist(order, &unique, &modeList)))
            return false;
        session.scanPlugins();
        session.selectPlugin(0);
        session.pickSelectedPlugin();
        return session.loadedPlugin() && session.document().mode() == static_cast<PluginMode>(mode);
    }
};
