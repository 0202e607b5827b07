#pragma once

#include <QMainWindow>

class CloudActions;
class EditorSession;
class QLabel;
class QProgressBar;
class ViewController;

// The application window: menus, a status bar (messages, and a busy sign
// while the community cloud is being waited for) and the editor's content.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    MainWindow(EditorSession &session, CloudActions &cloud, QWidget *parent = nullptr);

    ViewController &content() { return *m_content; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void buildStatusBar(CloudActions &cloud);

    EditorSession &m_session;
    ViewController *m_content = nullptr;
};
