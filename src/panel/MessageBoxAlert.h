#pragma once

#include "panel/AlertSink.h"

class QWidget;

// The window's alert: application-modal, warning icon, one "OK" button.
class MessageBoxAlert : public AlertSink
{
public:
    explicit MessageBoxAlert(QWidget *parent = nullptr) : m_parent(parent) {}
    void alertUser(const QString &title, const QString &detail) override;
    bool confirmDiscard(const QString &title, const QString &detail) override;

private:
    QWidget *m_parent;
};
