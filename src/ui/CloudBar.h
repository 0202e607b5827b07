#pragma once

#include <QWidget>

class BusyIndicator;
class CloudActions;
class CloudWindows;
class QLabel;

// The main window's part of the community cloud: the log-in state
// (labLoggedInAs), the account button (vxLoginToCloudAccount) and the library
// buttons (vx_btn_cloudLibrary, enabled exactly while somebody is logged in),
// with the cloud windows and the busy indicator they open.
class CloudBar : public QWidget
{
    Q_OBJECT
public:
    // The cloud windows become children of `owner`, the window content.
    CloudBar(CloudActions &cloud, QWidget *owner, QWidget *parent);

    CloudWindows &windows() { return *m_windows; }

private:
    void showLoginState();

    CloudActions &m_cloud;
    CloudWindows *m_windows;
    BusyIndicator *m_busy;
    QLabel *m_loggedInAs;
    QWidget *m_library;
};
