#pragma once

#include <QMainWindow>

class EditorSession;
class ViewController;

// The application window: menus, a status bar and the editor's content.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(EditorSession &session, QWidget *parent = nullptr);

    ViewController &content() { return *m_content; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();

    EditorSession &m_session;
    ViewController *m_content = nullptr;
};
