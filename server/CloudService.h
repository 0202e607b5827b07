#pragma once
#include "server/CommunityDatabase.h"
#include "server/ListingCache.h"
#include "server/ServerExchange.h"
#include <QDateTime>
#include <functional>

class QueryValues;

// The community cloud's endpoints: each request in, one reply out, with no
// socket in sight. Replies other than the log-in's "\nOK\n" and the listing's
// JSON are shown to the user verbatim by the editor, so they are written for
// a person.
class CloudService
{
public:
    enum class PinDelivery { Reply, Mail };
    struct Settings
    {
        PinDelivery pinDelivery = PinDelivery::Reply;
        qint64 maxUploadBytes = 1024 * 1024;
        QString sendmailPath = QStringLiteral("/usr/sbin/sendmail");
        // For the digests of new PINs, and the stand-in check of a name
        // that does not exist.
        int pinRounds = PinDigest::DefaultRounds;
    };
    using Clock = std::function<QDateTime()>;

    static constexpr int MaxUserNameLength = 40;
    static constexpr int MaxEmailLength = 254;
    static constexpr int MaxPluginNameLength = 200;
    static constexpr int MaxCommentsLength = 2000;
    static constexpr int MaxWrongPins = 5;
    static constexpr int PauseMinutes = 15;
    static constexpr char SessionCookie[] = "corvessa_session";
    static constexpr qint64 SessionSeconds = 30 * 24 * 3600;

    CloudService(CommunityDatabase &database, Settings settings,
                 Clock clock = &QDateTime::currentDateTimeUtc);

    ServerReply handle(const ServerRequest &request);

private:
    ServerReply createAccount(const QueryValues &query);
    ServerReply checkLogin(const QueryValues &query);
    ServerReply upload(const ServerRequest &request, const QueryValues &query);
    ServerReply listing(const QueryValues &query);
    ServerReply registerDownload(const QueryValues &query);
    ServerReply sharedFile(const QByteArray &path);
    // The user a session cookie in the request stands for; empty when none.
    std::optional<QString> sessionUser(const QByteArray &cookieHeader);
    // Minutes left before the name may try again; 0 when it may now.
    std::optional<int> pausedMinutes(const QString &name);
    ServerReply databaseFailure();

    CommunityDatabase &m_database;
    Settings m_settings;
    Clock m_clock;
    ListingCache m_listings;
};
