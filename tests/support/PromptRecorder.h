#pragma once

#include "editor/FileOpener.h"
#include "editor/UserPrompts.h"

#include <QPair>
#include <QStringList>
#include <QVector>

// Keeps every alert and question instead of showing it, and answers the
// questions as the test says.
class PromptRecorder : public UserPrompts
{
public:
    void alertUser(const QString &title, const QString &detail) override
    {
        alerts.append({title, detail});
    }
    bool confirmDiscard(const QString &title, const QString &detail) override
    {
        questions.append({title, detail});
        return discardAnswer;
    }
    CloseAnswer askSaveBeforeClose(const QString &title, const QString &detail) override
    {
        questions.append({title, detail});
        return closeAnswer;
    }
    RestoreAnswer askRestoreEdits(const QString &title, const QString &detail) override
    {
        questions.append({title, detail});
        return restoreAnswer;
    }
    bool confirmQuitAnyway(const QString &title, const QString &detail) override
    {
        questions.append({title, detail});
        return quitAnyway;
    }
    QVector<QPair<QString, QString>> alerts;
    QVector<QPair<QString, QString>> questions;
    bool discardAnswer = true;
    CloseAnswer closeAnswer = CloseAnswer::Cancel;
    RestoreAnswer restoreAnswer = RestoreAnswer::Restore;
    bool quitAnyway = false;
};

// Remembers what it was asked to open instead of starting a browser.
class RecordingOpener : public FileOpener
{
public:
    bool openFile(const QString &path) override
    {
        opened.append(path);
        return answer;
    }
    QStringList opened;
    bool answer = true;
};
