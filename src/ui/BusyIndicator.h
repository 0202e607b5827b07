#pragma once

#include <QDialog>

class QLabel;

// Shown while a request to the cloud is on its way: application-modal, so no
// other action can start, with a Cancel button that gives up waiting. It is
// shown and hidden, never run in a loop of its own.
class BusyIndicator : public QDialog
{
    Q_OBJECT
public:
    explicit BusyIndicator(QWidget *parent = nullptr);

    // Shows `what` while busy; hides when not.
    void setBusy(bool busy, const QString &what);

signals:
    void cancelRequested();

protected:
    void reject() override; // Escape and the window's close button cancel too

private:
    QLabel *m_text;
};
