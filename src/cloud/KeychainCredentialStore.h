#pragma once

#include "cloud/CredentialStore.h"

#include <QObject>
#include <QString>

namespace QKeychain {
class Job;
}

// The PIN in the platform's keychain (macOS Keychain, the Secret Service on
// Linux) through QtKeychain. Never falls back to a plain file: without a
// keychain the PIN is simply not stored. A job that fails, or that has not
// answered when the answer timeout runs out, answers "no PIN" / "not stored";
// a late answer after that is dropped. Nothing is answered once the store
// itself is gone.
class KeychainCredentialStore : public QObject, public CredentialStore
{
    Q_OBJECT
public:
    static constexpr char DefaultServiceName[] = "Corvessa Mapper";
    static constexpr char PinKey[] = "cloud PIN";
    static constexpr int DefaultAnswerTimeoutMs = 5'000;

    // `serviceName` names the keychain entry; only tests use another one.
    explicit KeychainCredentialStore(
        const QString &serviceName = QString::fromLatin1(DefaultServiceName),
        QObject *parent = nullptr);

    QString serviceName() const { return m_serviceName; }
    // How long a job may take before it counts as failed.
    int answerTimeout() const { return m_answerTimeoutMs; }
    void setAnswerTimeout(int milliseconds) { m_answerTimeoutMs = milliseconds; }

    void readPin(std::function<void(std::optional<QString> pin)> done) override;
    void writePin(const QString &pin, std::function<void(bool stored)> done) override;
    // Deletes the stored PIN; `removed` is false when the keychain did not
    // confirm it.
    void removePin(std::function<void(bool removed)> done);

private:
    // Gets `job` ready; the caller sets what it carries.
    void prepare(QKeychain::Job &job) const;
    // Starts `job` (a child of this store until then) on the next turn of the
    // event loop and calls `answer` once: with the finished job, or with
    // nullptr when the timeout ran out first.
    void run(QKeychain::Job *job, std::function<void(const QKeychain::Job *finished)> answer);

    QString m_serviceName;
    int m_answerTimeoutMs = DefaultAnswerTimeoutMs;
};
