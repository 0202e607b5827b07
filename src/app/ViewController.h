#pragma once

#include <QWidget>

#include <memory>

class AlertSink;
class EditorSession;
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
    // For tests: another home folder and an alert recorder (not owned).
    ViewController(const QString &home, AlertSink *alerts, QWidget *parent = nullptr);
    ~ViewController() override;

    EditorSession &session() { return *m_session; }

    void viewDidLoad();
    void btnRunCheck();

private:
    void buildWindow();
    void buildPluginColumn(QWidget *column);
    void buildParameterColumn(QWidget *column);
    void connectSession();
    void showTexts();
    void showPanel();

    std::unique_ptr<AlertSink> m_ownAlerts;
    AlertSink *m_alerts = nullptr;
    EditorSession *m_session = nullptr;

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
    QWidget *m_panelHost = nullptr;
    FrontPanel *m_panel = nullptr;
};
