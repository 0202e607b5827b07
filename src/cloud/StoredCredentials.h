#pragma once

#include <QObject>
#include <QString>

#include <functional>

class CredentialStore;
class QSettings;

// The cloud user name and PIN kept between runs. The name lives in the
// preferences; the PIN lives in the credential store only. Earlier versions
// kept the PIN in the preferences in plain text: that value is still read
// while the store holds no PIN, and is removed by the next store().
class StoredCredentials : public QObject
{
    Q_OBJECT
public:
    static constexpr char UserNameKey[] = "uName";
    static constexpr char LegacyPinKey[] = "uPIN";

    // Both must outlive this object.
    StoredCredentials(QSettings &settings, CredentialStore &store, QObject *parent = nullptr);

    // Answers with the stored user name and PIN (empty text for what is not
    // stored). Not answered if this object is gone first.
    void load(std::function<void(QString userName, QString pin)> done);
    // Keeps the user name in the preferences and the PIN in the credential
    // store; the plain-text PIN leaves the preferences even when the store
    // fails. `pinStored` says whether the store took the PIN.
    void store(const QString &userName, const QString &pin,
               std::function<void(bool pinStored)> done);

private:
    QSettings &m_settings;
    CredentialStore &m_store;
};
