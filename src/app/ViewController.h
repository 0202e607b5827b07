#pragma once

#include <QList>
#include <QWidget>

#include <memory>

class AlertSink;
class EditorSession;
class FileActions;
class FileOpener;
class PanelActions;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class FrontPanel;

// The main window's content. It wires widgets to the editor session and shows
// what the session holds; the session decides everything.
class ViewController : public QWidget
{
    Q_OBJECT
public:
    // The user's home folder and real alert dialogs.
    explicit ViewController(QWidget *parent = nullptr);
    // For tests: another home folder, an alert recorder and a file opener
    // (not owned; null takes the real ones).
    ViewController(const QString &home, AlertSink *alerts, FileOpener *opener = nullptr,
                   QWidget *parent = nullptr);
    ~ViewController() override;

    EditorSession &session() { return *m_session; }
    PanelActions &panelActions() { return *m_panelActions; }
    FileActions &fileActions() { return *m_fileActions; }

    void viewDidLoad();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

public:
    void btnRunCheck();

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

    std::unique_ptr<AlertSink> m_ownAlerts;
    std::unique_ptr<FileOpener> m_ownOpener;
    AlertSink *m_alerts = nullptr;
    EditorSession *m_session = nullptr;
    std::unique_ptr<PanelActions> m_panelActions;
    std::unique_ptr<FileActions> m_fileActions;

    QLabel *m_title = nullptr;
    QLabel *m_subTitle = nullptr;
    QLabel *m_location = nullptr;
    QLabel *m_helper = nullptr;
    QLineEdit *m_pluginSearch = nullptr;
    QTableView *m_pluginTable = nullptr;
    QPushButton *m_scanButton = nullptr;
    QLineEdit *m_parameterSearch = nullptr;
    QTableView *m_parameterTable = nullptr;
    QWidget *m_modeGroupBox = nullptr;
    QButtonGroup *m_modeGroup = nullptr;
    FrontPanel *m_panel = nullptr;
    QWidget *m_cloudWindows[3] = {};
    bool m_pickedBySelection = false;
    QList<QPushButton *> m_fileButtons;
};
