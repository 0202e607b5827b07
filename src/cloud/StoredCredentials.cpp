#include "cloud/StoredCredentials.h"

#include "cloud/CredentialStore.h"

#include <QPointer>
#include <QSettings>

#include <utility>

StoredCredentials::StoredCredentials(QSettings &settings, CredentialStore &store, QObject *parent)
    : QObject(parent), m_settings(settings), m_store(store)
{
}

void StoredCredentials::load(std::function<void(QString userName, QString pin)> done)
{
    // Both preference values as they stand now, so the answer describes one
    // moment even if a store() runs before the credential store answers.
    const QString userName = m_settings.value(QLatin1String(UserNameKey)).toString();
    const QString legacyPin = m_settings.value(QLatin1String(LegacyPinKey)).toString();
    const QPointer<StoredCredentials> self(this);
    m_store.readPin(
        [self, done = std::move(done), userName, legacyPin](std::optional<QString> storedPin) {
            if (self)
                done(userName, storedPin.value_or(legacyPin));
        });
}

void StoredCredentials::store(const QString &userName, const QString &pin,
                              std::function<void(bool pinStored)> done)
{
    m_settings.setValue(QLatin1String(UserNameKey), userName);
    m_settings.remove(QLatin1String(LegacyPinKey));
    // Now, not at exit: the plain-text PIN should not stay on disk a moment
    // longer than it has to.
    m_settings.sync();
    const QPointer<StoredCredentials> self(this);
    m_store.writePin(pin, [self, done = std::move(done)](bool stored) {
        if (self)
            done(stored);
    });
}
