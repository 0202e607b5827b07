#pragma once

#include "editor/UserPrompts.h"

class QWidget;

// The window's alerts and questions: application-modal message boxes whose
// texts are shown as written, never as markup.
class MessageBoxPrompts : public UserPrompts
{
public:
    explicit MessageBoxPrompts(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }

    void alertUser(const QString &title, const QString &detail) override;
    bool confirmDiscard(const QString &title, const QString &detail) override;
    CloseAnswer askSaveBeforeClose(const QString &title, const QString &detail) override;
    RestoreAnswer askRestoreEdits(const QString &title, const QString &detail) override;
    bool confirmQuitAnyway(const QString &title, const QString &detail) override;

private:
    QWidget *m_parent;
};
