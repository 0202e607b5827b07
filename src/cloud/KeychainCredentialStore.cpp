#include "cloud/KeychainCredentialStore.h"

#include <qt6keychain/keychain.h>

#include <QPointer>
#include <QTimer>

#include <memory>
#include <utility>

namespace {
bool succeeded(const QKeychain::Job *finished)
{
    return finished && finished->error() == QKeychain::NoError;
}
} // namespace

KeychainCredentialStore::KeychainCredentialStore(const QString &serviceName, QObject *parent)
    : QObject(parent), m_serviceName(serviceName)
{
}

void KeychainCredentialStore::readPin(std::function<void(std::optional<QString> pin)> done)
{
    auto *job = new QKeychain::ReadPasswordJob(m_serviceName, this);
    prepare(*job);
    run(job, [done = std::move(done)](const QKeychain::Job *finished) {
        if (!succeeded(finished)) {
            done(std::nullopt);
            return;
        }
        done(static_cast<const QKeychain::ReadPasswordJob *>(finished)->textData());
    });
}

void KeychainCredentialStore::writePin(const QString &pin, std::function<void(bool stored)> done)
{
    auto *job = new QKeychain::WritePasswordJob(m_serviceName, this);
    prepare(*job);
    job->setTextData(pin);
    run(job,
        [done = std::move(done)](const QKeychain::Job *finished) { done(succeeded(finished)); });
}

void KeychainCredentialStore::removePin(std::function<void(bool removed)> done)
{
    auto *job = new QKeychain::DeletePasswordJob(m_serviceName, this);
    prepare(*job);
    run(job,
        [done = std::move(done)](const QKeychain::Job *finished) { done(succeeded(finished)); });
}

void KeychainCredentialStore::prepare(QKeychain::Job &job) const
{
    job.setKey(QString::fromLatin1(PinKey));
    // QtKeychain would otherwise write the PIN into a settings file when no
    // keychain answers: a PIN we cannot keep safe is not kept at all.
    job.setInsecureFallback(false);
    job.setAutoDelete(true);
}

void KeychainCredentialStore::run(QKeychain::Job *job,
                                  std::function<void(const QKeychain::Job *finished)> answer)
{
    // Shared by the job's answer and the timeout: whichever comes first takes it.
    auto pending = std::make_shared<std::function<void(const QKeychain::Job *)>>(std::move(answer));
    auto *timeout = new QTimer(this);
    timeout->setSingleShot(true);
    const QPointer<QTimer> timeoutGuard(timeout);
    auto finish = [pending, timeoutGuard](const QKeychain::Job *finished) {
        if (!*pending)
            return;
        const auto call = std::exchange(*pending, nullptr);
        if (timeoutGuard)
            timeoutGuard->deleteLater();
        call(finished);
    };
    connect(timeout, &QTimer::timeout, this, [finish] { finish(nullptr); });
    // Once started, the job may still be referenced by the keychain backend's
    // callbacks, so it is never deleted by us: it deletes itself when it
    // finishes. A job that never finishes stays behind, unheard.
    connect(job, &QKeychain::Job::finished, this,
            [finish](QKeychain::Job *finished) { finish(finished); });
    // Some backends answer inside start() (the macOS keychain works
    // synchronously; KWallet without a session bus fails at once). Starting
    // the job on the next turn keeps every answer out of the caller's own
    // call. Until then the job is ours: if we go first, it goes with us unstarted.
    QTimer::singleShot(0, this, [job] {
        job->setParent(nullptr);
        job->start();
    });
    timeout->start(m_answerTimeoutMs);
}
