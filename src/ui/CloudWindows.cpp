/*
 * Builds the three cloud windows up front and keeps them for reuse: account, upload and community
 * library. Each window's buttons read their line edits only at click time and pass the text to
 * CloudActions. The library table shares its model and selection model with CloudActions, so
 * loadSelectedEntry needs no argument. Windows are opened and closed through the CloudWindow
 * value, either by callers or by CloudActions' windowRequested and windowCloseRequested signals.
 */
#include "ui/CloudWindows.h"

#include "cloud/LibraryListModel.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// The Qt::Window flag makes the widget a separate top-level window while it stays a child of
// `owner`. Lookups by object name under `owner` therefore still reach it and its fields.
QWidget *topLevel(QWidget *owner, const char *name, const QString &title)
{
    auto *window = new QWidget(owner, Qt::Window);
    window->setObjectName(QLatin1String(name));
    window->setWindowTitle(title);
    return window;
}

QLineEdit *field(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *push = new QPushButton(text, parent);
    push->setObjectName(QLatin1String(name));
    return push;
}
} // namespace

// Parented to `owner`, so this object is destroyed along with the window content. The windows
// exist before the signal connections, so a request arriving right after construction finds them
// built.
CloudWindows::CloudWindows(CloudActions &cloud, QWidget *owner) : QObject(owner), m_cloud(cloud)
{
    m_upload = buildUploadWindow(owner);
    m_library = buildLibraryWindow(owner);
    m_account = buildAccountWindow(owner);
    connect(&cloud, &CloudActions::windowRequested, this, &CloudWindows::show);
    connect(&cloud, &CloudActions::windowCloseRequested, this, &CloudWindows::close);
}

QWidget *CloudWindows::buildAccountWindow(QWidget *owner)
{
    QWidget *window = topLevel(owner, "cwinCloudWindow", tr("Cloud Account"));
    auto *layout = new QVBoxLayout(window);

    auto *login = new QGroupBox(tr("Log in"), window);
    auto *loginForm = new QFormLayout(login);
    m_userName = field(login, "cwinUserName");
    m_pin = field(login, "cwinPinCode");
    // Password echo hides the typed PIN, but text() still returns it for the log-in call.
    m_pin->setEchoMode(QLineEdit::Password);
    QPushButton *attempt = button(login, "cwinLoginAttempt", tr("Log In"));
    loginForm->addRow(tr("User name:"), m_userName);
    loginForm->addRow(tr("PIN:"), m_pin);
    loginForm->addRow(QString(), attempt);
    // Both fields are read when the button is clicked. Empty fields go to attemptLogin as empty
    // strings; nothing is checked here.
    connect(attempt, &QPushButton::clicked, this,
            [this] { m_cloud.attemptLogin(m_userName->text(), m_pin->text()); });
    // Return in either field logs in, as the default button of a dialog would.
    for (QLineEdit *edit : {m_userName, m_pin})
        connect(edit, &QLineEdit::returnPressed, attempt, &QPushButton::click);

    auto *account = new QGroupBox(tr("New account"), window);
    auto *accountForm = new QFormLayout(account);
    m_newUserName = field(account, "cwinUserNameNew");
    m_newEmail = field(account, "cwinEmailAddrNew");
    QPushButton *create = button(account, "cwinNewUserCreate", tr("Request Account"));
    accountForm->addRow(tr("User name:"), m_newUserName);
    accountForm->addRow(tr("E-mail address:"), m_newEmail);
    accountForm->addRow(QString(), create);
    // Same pattern as logging in: the text is taken at click time and passed unchecked.
    connect(create, &QPushButton::clicked, this,
            [this] { m_cloud.requestNewAccount(m_newUserName->text(), m_newEmail->text()); });
    // Return in either new-account field clicks Request Account, just as Return in the log-in
    // fields clicks Log In.
    for (QLineEdit *edit : {m_newUserName, m_newEmail})
        connect(edit, &QLineEdit::returnPressed, create, &QPushButton::click);

    layout->addWidget(login);
    layout->addWidget(account);
    return window;
}

QWidget *CloudWindows::buildUploadWindow(QWidget *owner)
{
    QWidget *window = topLevel(owner, "cwinUploadWindow", tr("Share Mapping"));
    auto *layout = new QVBoxLayout(window);
    auto *note =
        new QLabel(tr("Shares the plug-in's mapping as last saved, with your comments."), window);
    note->setWordWrap(true);
    m_uploadComments = field(window, "cwinUploadComments");
    m_uploadComments->setPlaceholderText(tr("Comments"));
    QPushButton *upload = button(window, "vxCommunityUploadBtn", tr("Upload"));
    // Sends only the comment text. The window's note says the mapping itself is the last saved
    // one.
    connect(upload, &QPushButton::clicked, this,
            [this] { m_cloud.uploadMapping(m_uploadComments->text()); });
    connect(m_uploadComments, &QLineEdit::returnPressed, upload, &QPushButton::click);
    layout->addWidget(note);
    layout->addWidget(m_uploadComments);
    layout->addWidget(upload, 0, Qt::AlignRight);
    return window;
}

QWidget *CloudWindows::buildLibraryWindow(QWidget *owner)
{
    QWidget *window = topLevel(owner, "cwinDownloadWindow", tr("Community Library"));
    auto *layout = new QVBoxLayout(window);
    m_entries = new QTableView(window);
    m_entries->setObjectName(QStringLiteral("cwinPlistAvailable"));
    // setModel must come first, because it installs a fresh selection model of its own. The shared
    // selection model only works on a view showing the same model. Sharing it lets CloudActions
    // see which row is selected.
    m_entries->setModel(&m_cloud.library());
    m_entries->setSelectionModel(&m_cloud.librarySelection());
    m_entries->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Whole rows and at most one at a time, so "the selected entry" always means a single shared
    // mapping.
    m_entries->setSelectionMode(QAbstractItemView::SingleSelection);
    m_entries->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With Tab not used inside the table, Tab moves focus on to the comments and the Load button.
    m_entries->setTabKeyNavigation(false);
    m_entries->verticalHeader()->hide();
    // The comments are what tells one shared mapping from another: they get the room.
    m_entries->setWordWrap(false);
    QHeaderView *header = m_entries->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    // All other columns shrink to their contents, so the comments column takes the remaining
    // width.
    header->setSectionResizeMode(LibraryListModel::CommentsColumn, QHeaderView::Stretch);
    m_entryComments = new QPlainTextEdit(window);
    m_entryComments->setObjectName(QStringLiteral("cwinUploadedComments"));
    m_entryComments->setReadOnly(true);
    // Caps the pane at about five text lines, leaving the rest of the height to the list.
    m_entryComments->setMaximumHeight(m_entryComments->fontMetrics().height() * 5);
    QPushButton *load = button(window, "vxCommunityLoadSelectedDownload", tr("Load Selected"));
    // Activating an entry (Return, or a double click) loads it.
    connect(m_entries, &QTableView::activated, load, &QPushButton::click);
    connect(load, &QPushButton::clicked, this, [this] { m_cloud.loadSelectedEntry(); });
    // The pane shows whatever text CloudActions sends, replacing the previous entry's comments.
    connect(&m_cloud, &CloudActions::commentsChanged, m_entryComments,
            &QPlainTextEdit::setPlainText);
    // Stretch factor 1 gives the table any extra height the window has.
    layout->addWidget(m_entries, 1);
    layout->addWidget(new QLabel(tr("Comments:"), window));
    layout->addWidget(m_entryComments);
    layout->addWidget(load, 0, Qt::AlignRight);
    window->resize(560, 420);
    return window;
}

// The switch covers all three values; nullptr only comes back for a value outside the enum.
QWidget *CloudWindows::window(CloudWindow which) const
{
    switch (which) {
    case CloudWindow::Account:
        return m_account;
    case CloudWindow::Upload:
        return m_upload;
    case CloudWindow::Library:
        return m_library;
    }
    return nullptr;
}

// adjustSize runs before the frame geometry is read, so centring uses the current size. Without a
// primary screen the window opens wherever the system places it.
void CloudWindows::show(CloudWindow which)
{
    QWidget *shown = window(which);
    shown->adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = shown->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        shown->move(frame.topLeft());
    }
    shown->show();
    shown->raise();
    // raise and activateWindow also bring an already open window to the front and give it keyboard
    // focus.
    shown->activateWindow();
}

void CloudWindows::close(CloudWindow which)
{
    // Nothing here sets Qt::WA_DeleteOnClose, so closing only hides the window. Its fields keep
    // their text for the next show.
    window(which)->close();
}

void CloudWindows::closeAll()
{
    // Each window is closed whether or not it is open.
    for (CloudWindow which : {CloudWindow::Upload, CloudWindow::Library, CloudWindow::Account})
        close(which);
}
