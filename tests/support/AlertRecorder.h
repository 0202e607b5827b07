/*
 * Records each alert and each discard question as a title and detail pair, in call order, so that
 * a test can check what the user would have seen.
 */
#pragma once

#include "panel/AlertSink.h"

#include <QPair>
#include <QVector>

// Keeps every alert instead of showing it.
class AlertRecorder : public AlertSink
{
public:
    void alertUser(const QString &title, const QString &detail) override
    {
        alerts.append({title, detail});
    }
    bool confirmDiscard(const QString &title, const QString &detail) override
    {
        questions.append({title, detail});
        // Every question gets the same answer; set discardAnswer to false beforehand to have the
        // discard refused.
        return discardAnswer;
    }
    QVector<QPair<QString, QString>> alerts;
    QVector<QPair<QString, QString>> questions;
    bool discardAnswer = true;
};
