#pragma once

#include "server/CloudService.h"
#include "server/CommunityDatabase.h"
#include "server/ServerExchange.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

// The community server's request handling without a socket, for the server's
// fuzz target and the test that replays what it found. One SQLite database
// in a folder of its own holds a user with a live session, so an upload that
// names that user and carries the session's cookie gets as far as its form
// and its file.
//
// Every input meets the community as it was set up, whatever the inputs
// before it stored: a finding replays from its own bytes, and the database
// (and so the listings) does not grow over a long run.
//
// An input reads like the head and body of an HTTP request: a request line,
// header lines (Content-Type and Cookie count), a blank line, the body. The
// same bytes also go to the size gate, in one piece and in many.
class ServerRig
{
public:
    static constexpr char UserName[] = "fuzzer";
    static constexpr char Pin[] = "123456";
    static constexpr char SessionToken[] = "fuzz-session";

    explicit ServerRig(const QString &folder);
    ~ServerRig();
    // "" once the database, the user and the session are in place.
    QString setUpError() const { return m_setUpError; }

    // "" when the server answered as it must, else what went wrong.
    QString run(const QByteArray &data);
    static ServerRequest requestFrom(const QByteArray &data);

private:
    // Removes whatever an input added; "" when that worked.
    QString forgetEarlierInputs();

    QString m_connectionName;
    QString m_setUpError;
    std::optional<CommunityDatabase> m_database;
    std::unique_ptr<CloudService> m_service;
};
