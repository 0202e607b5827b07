#pragma once

#include "cloud/CloudClient.h"
#include "cloud/CredentialStore.h"
#include "cloud/StoredCredentials.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <optional>

// A credential store in memory that answers from the event loop, as a real
// keychain does; `available` false makes it behave like a missing keychain.
class MemoryCredentialStore : public CredentialStore
{
public:
    void readPin(std::function<void(std::optional<QString>)> done) override
    {
        const std::optional<QString> answer = available ? pin : std::nullopt;
        QTimer::singleShot(0, [done, answer] { done(answer); });
    }
    void writePin(const QString &newPin, std::function<void(bool)> done) override
    {
        if (available)
            pin = newPin;
        const bool stored = available;
        QTimer::singleShot(0, [done, stored] { done(stored); });
    }
    std::optional<QString> pin;
    bool available = true;
};

// What the cloud actions need besides the session: preferences in a
// temporary file, the PIN in memory and a client for `baseUrl`.
struct CloudFixture
{
    explicit CloudFixture(const QString &baseUrl) : client(baseUrl) {}

    QTemporaryDir folder;
    QSettings settings{folder.filePath(QStringLiteral("preferences.ini")), QSettings::IniFormat};
    MemoryCredentialStore pins;
    StoredCredentials credentials{settings, pins};
    CloudClient client;
};
