#pragma once

#include <QWidget>

#include <memory>

class EditorSession;
class FileOpener;
class FrontPanel;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class UserPrompts;
class WindowActions;

// The main window's content. It wires widgets to the editor session and shows
// what the session holds; the session decides everything.
class ViewController : public QWidget
{
    Q_OBJECT
public:
    // The user's home folder, real dialogs and the desktop's file opener.
    explicit ViewController(QWidget *parent = nullptr);
    // A window on a session made elsewhere (not owned).
    explicit ViewController(EditorSession &session, QWidget *parent = nullptr);
    // For tests: another home folder, a prompt recorder and a file opener
    // (not owned; null takes the real ones).
    ViewController(const QString &home, UserPrompts *prompts, FileOpener *opener = nullptr,
                   QWidget *parent = nullptr);
    ~ViewController() override;

    EditorSession &session() { return *m_session; }
    // The window's commands (menus, shortcuts), found by object name too.
    WindowActions &actions() { return *m_actions; }

    // The scan, once the window is built.
    void viewDidLoad();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildWindow();
    void buildPluginColumn(QWidget *column);
    void buildParameterColumn(QWidget *column);
    QWidget *buildActionBar(QWidget *parent);
    void buildCloudWindows();
    void closeAuxiliaryWindows();
    void connectSession();
    void showTexts();
    void showPanel();
    void updateEnabledStates();

    struct Owned;
    std::unique_ptr<Owned> m_owned; // the adapters, when this window made its session
    EditorSession *m_session = nullptr;
    WindowActions *m_actions = nullptr;

    QLabel *m_title = nullptr;
    QLabel *m_subTitle = nullptr;
    QLabel *m_location = nullptr;
    QLabel *m_helper = nullptr;
    QLineEdit *m_pluginSearch = nullptr;
    QTableView *m_pluginTable = nullptr;
    QPushButton *m_scanButton = nullptr;
    QLineEdit *m_parameterSearch = nullptr;
    QTableView *m_parameterTable = nullptr;
    QButtonGroup *m_modeGroup = nullptr;
    FrontPanel *m_panel = nullptr;
    QWidget *m_cloudWindows[3] = {};
    bool m_pickedBySelection = false;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_recallPreviousButton = nullptr;
    QPushButton *m_recallOriginalButton = nullptr;
    QPushButton *m_chartButton = nullptr;
};
