/*
 * Builds the main window's cloud strip: a log-in label, the account button and a box holding the
 * Share and Community Library buttons. It owns the cloud windows and the busy indicator and wires
 * them to CloudActions. busyChanged drives the indicator, its Cancel calls cancelPending, and
 * LoginState::changed refreshes the label and the box. The account and Share buttons open their
 * windows directly; browsing only asks CloudActions for the list.
 */
#include "ui/CloudBar.h"

#include "cloud/LoginState.h"
#include "editor/CloudActions.h"
#include "ui/BusyIndicator.h"
#include "ui/CloudWindows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

// The windows and the busy indicator are parented to `owner`, not to this bar, so they belong to
// the window content and are found under it.
CloudBar::CloudBar(CloudActions &cloud, QWidget *owner, QWidget *parent)
    : QWidget(parent), m_cloud(cloud), m_windows(new CloudWindows(cloud, owner)),
      m_busy(new BusyIndicator(owner)), m_loggedInAs(new QLabel(this)), m_library(new QWidget(this))
{
    m_loggedInAs->setObjectName(QStringLiteral("labLoggedInAs"));
    m_loggedInAs->setTextFormat(Qt::PlainText); // a user name is shown as written
    auto *account = new QPushButton(tr("Cloud Account…"), this);
    account->setObjectName(QStringLiteral("vxLoginToCloudAccount"));
    account->setToolTip(tr("Log in to the community cloud, or ask for an account"));
    connect(account, &QPushButton::clicked, this,
            [this] { m_windows->show(CloudWindow::Account); });

    m_library->setObjectName(QStringLiteral("vx_btn_cloudLibrary"));
    auto *share = new QPushButton(tr("Share…"), m_library);
    share->setObjectName(QStringLiteral("vxCommunityLibrary"));
    share->setToolTip(tr("Share this plug-in's saved mapping with the community"));
    connect(share, &QPushButton::clicked, this, [this] { m_windows->show(CloudWindow::Upload); });
    auto *browse = new QPushButton(tr("Community Library…"), m_library);
    browse->setObjectName(QStringLiteral("vxCommunityLibraryDownload"));
    browse->setToolTip(tr("Browse the mappings others shared for this plug-in"));
    // No window opens here. The library window appears only through CloudActions::windowRequested,
    // which CloudWindows connects to its show.
    connect(browse, &QPushButton::clicked, &m_cloud, &CloudActions::listLibrary);
    auto *libraryLayout = new QHBoxLayout(m_library);
    libraryLayout->setContentsMargins(0, 0, 0, 0);
    libraryLayout->addWidget(share);
    libraryLayout->addWidget(browse);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_loggedInAs);
    layout->addWidget(account);
    layout->addWidget(m_library);

    // busyChanged's arguments pass straight into setBusy(bool, const QString &): true with a
    // message shows the indicator, false hides it.
    connect(&cloud, &CloudActions::busyChanged, m_busy, &BusyIndicator::setBusy);
    connect(m_busy, &BusyIndicator::cancelRequested, &cloud, &CloudActions::cancelPending);
    connect(&cloud.loginState(), &LoginState::changed, this, &CloudBar::showLoginState);
    // Called once here so the label and the library box match the state before the first change
    // signal arrives.
    showLoginState();
}

void CloudBar::showLoginState()
{
    const LoginState &login = m_cloud.loginState();
    m_loggedInAs->setText(login.isLoggedIn()
                              ? QStringLiteral("Logged in as %1").arg(login.loggedInUser())
                              : QStringLiteral("Not Logged In"));
    // Disabling the container disables both Share and Community Library at once. For example,
    // after logging out both buttons grey out together.
    m_library->setEnabled(login.isLoggedIn());
}
