/*
 * Keeps the logged-in name in memory; the empty name stands for logged out.
 */
#include "cloud/LoginState.h"

#include "cloud/CloudRequests.h"

LoginState::LoginState(QObject *parent) : QObject(parent) {}

QString LoginState::loggedInUser() const
{
    return isLoggedIn() ? m_userName : QString::fromLatin1(CloudRequests::NobodyLoggedIn);
}

void LoginState::setLoggedIn(const QString &userName)
{
    // Setting the same name again, or logging out twice, emits nothing.
    if (userName == m_userName)
        return;
    m_userName = userName;
    emit changed();
}

void LoginState::setLoggedOut()
{
    setLoggedIn(QString());
}
