#pragma once

#include <QMainWindow>

class CloudActions;
class EditorSession;
class QLabel;
class QProgressBar;
class QuitDecision;
class ViewController;

// The application window: menus, a status bar (messages, and a busy sign
// while the community cloud is being waited for) and the editor's content.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // With a quit decision (not owned), closing also saves the application's
    // saved data; without one only the unsaved mapping edits are asked about.
    MainWindow(EditorSession &session, CloudActions &cloud, QuitDecision *quit = nullptr,
               QWidget *parent = nullptr);

    ViewController &content() { return *m_content; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void buildStatusBar(CloudActions &cloud);
    bool mayQuit();

    EditorSession &m_session;
    QuitDecision *m_quit = nullptr;
    ViewController *m_content = nullptr;
};
