#pragma once

#include <QObject>
#include <QString>

// Who is logged in to the cloud in this run. Only the running program knows:
// a new run starts logged out.
class LoginState : public QObject
{
    Q_OBJECT
public:
    explicit LoginState(QObject *parent = nullptr);

    // The user's name, or CloudRequests::NobodyLoggedIn while nobody is.
    QString loggedInUser() const;
    bool isLoggedIn() const { return !m_userName.isEmpty(); }

    // An empty name logs out: the cloud knows nobody without a name.
    void setLoggedIn(const QString &userName);
    void setLoggedOut();

signals:
    void changed();

private:
    QString m_userName;
};
