#pragma once

#include "editor/CloudActions.h"

#include <QObject>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QWidget;

// The community cloud's three windows: the account window (log-in and new
// account), the upload window and the library. Each is a top-level window
// and a child of the window content, so every field is found under it.
class CloudWindows : public QObject
{
    Q_OBJECT
public:
    CloudWindows(CloudActions &cloud, QWidget *owner);

    QWidget *window(CloudWindow which) const;
    // Brings the window to the front, centred on the screen.
    void show(CloudWindow which);
    void close(CloudWindow which);
    // Upload, library and account window, in this order.
    void closeAll();

private:
    QWidget *buildAccountWindow(QWidget *owner);
    QWidget *buildUploadWindow(QWidget *owner);
    QWidget *buildLibraryWindow(QWidget *owner);

    CloudActions &m_cloud;
    QWidget *m_account = nullptr;
    QWidget *m_upload = nullptr;
    QWidget *m_library = nullptr;
    QLineEdit *m_userName = nullptr;
    QLineEdit *m_pin = nullptr;
    QLineEdit *m_newUserName = nullptr;
    QLineEdit *m_newEmail = nullptr;
    QLineEdit *m_uploadComments = nullptr;
    QTableView *m_entries = nullptr;
    QPlainTextEdit *m_entryComments = nullptr;
};
