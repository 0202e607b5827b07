#pragma once

#include <QWidget>

#include <memory>

class CloudActions;
class CloudBar;
class CredentialStore;
class EditorSession;
class FileOpener;
class QSettings;
class FrontPanel;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QuitDecision;
class UserPrompts;
class WindowActions;

// The main window's content. It wires widgets to the editor session and shows
// what the session holds; the session decides everything.
class ViewController : public QWidget
{
    Q_OBJECT
public:
    // What a window that makes its own session uses; each null or empty
    // member takes the real one. Nothing given is owned.
    struct Setup
    {
        QString home;                    // the user's home folder
        UserPrompts *prompts = nullptr;  // message boxes
        FileOpener *opener = nullptr;    // the desktop's default applications
        QSettings *settings = nullptr;   // the user's preferences
        CredentialStore *pins = nullptr; // the system keychain
        QString cloudBaseUrl;            // the preference cloudBaseURL
        QString dataFolder;              // the application's data folder, for its saved data
    };

    // The user's home folder, real dialogs, preferences, keychain and cloud.
    explicit ViewController(QWidget *parent = nullptr);
    explicit ViewController(const Setup &setup, QWidget *parent = nullptr);
    // For tests: another home folder, a prompt recorder and a file opener.
    ViewController(const QString &home, UserPrompts *prompts, FileOpener *opener = nullptr,
                   QWidget *parent = nullptr);
    // A window on a session and cloud made elsewhere (not owned).
    ViewController(EditorSession &session, CloudActions &cloud, QWidget *parent = nullptr);
    ~ViewController() override;

    EditorSession &session() { return *m_session; }
    CloudActions &cloud() { return *m_cloud; }
    // The window's commands (menus, shortcuts), found by object name too.
    WindowActions &actions() { return *m_actions; }

    // The scan, then the check of the stored cloud log-in (which answers
    // later and never holds the window), once the window is built.
    void viewDidLoad();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildWindow();
    void buildPluginColumn(QWidget *column);
    void buildParameterColumn(QWidget *column);
    QWidget *buildActionBar(QWidget *parent);
    void connectSession();
    void showTexts();
    void showPanel();
    void updateEnabledStates();
    void build();

    struct Owned;
    std::unique_ptr<Owned> m_owned; // the adapters, when this window made its session
    EditorSession *m_session = nullptr;
    CloudActions *m_cloud = nullptr;
    CloudBar *m_cloudBar = nullptr;
    WindowActions *m_actions = nullptr;
    QuitDecision *m_quit = nullptr; // when this window made its session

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
    bool m_pickedBySelection = false;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_recallPreviousButton = nullptr;
    QPushButton *m_recallOriginalButton = nullptr;
    QPushButton *m_chartButton = nullptr;
};
