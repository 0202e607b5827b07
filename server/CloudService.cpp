/*
 * Turns each parsed request into one reply. handle routes by path and method to one endpoint,
 * which checks its query values, calls CommunityDatabase, and maps each database Outcome or empty
 * optional to a status code with text meant for a person. Log-in and upload share state through
 * the database: checkLogin records wrong PINs and starts a session, and upload later checks that
 * session's token digest against the named uploader. Listings are cached in m_listings under the
 * plug-in's revision, which every upload and counted download raises. Any database failure ends in
 * databaseFailure, which logs, tries a reconnect and answers 503.
 */
#include "server/CloudService.h"
#include "model/CloudProtocol.h"
#include "model/ParameterOrderFile.h"
#include "model/PlistKeys.h"
#include "server/MultipartForm.h"
#include "server/PinDigest.h"
#include "server/PinMail.h"
#include "server/QueryValues.h"
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Builds a reply with only a status and a UTF-8 body; headers and content type keep ServerReply's
// defaults.
ServerReply text(int status, const QString &message)
{
    ServerReply reply;
    reply.status = status;
    reply.body = message.toUtf8();
    return reply;
}

// Answers 405 with the Allow header that HTTP pairs with that status, naming the one method the
// address takes, e.g. "GET" for shared files.
ServerReply methodNotAllowed(const char *allowed)
{
    ServerReply reply = text(
        405, QStringLiteral("This address answers %1 requests only.").arg(QLatin1String(allowed)));
    reply.headers.append({QByteArrayLiteral("Allow"), QByteArray(allowed)});
    return reply;
}

// A script name matches only the exact path made of a slash and that name, e.g. script "x" matches
// "/x" and nothing longer.
QByteArray scriptPath(const char *script)
{
    return QByteArray("/") + script;
}

// True for any character in Unicode's control or format categories (format covers invisible marks
// such as direction overrides), or a line or paragraph separator.
bool holdsControlCharacters(const QString &text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
            c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return true;
    }
    return false;
}

// A loose shape check, not full address parsing. The first '@' must have text on both sides, e.g.
// "a@b" passes while "@b" and "a@" fail. No whitespace or control character may appear, and the
// address may not begin with '-'.
bool isEmailAddress(const QString &address)
{
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    if (at <= 0 || at == address.size() - 1 || address.startsWith(QLatin1Char('-')))
        return false;
    for (const QChar c : address) {
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

// A patch number as the files path and the registration send it: decimal
// digits, no sign, no leading zero.
std::optional<qint64> patchNumber(const QString &text)
{
    // Eighteen digits at most keep toLongLong in range: the largest, 999999999999999999, is below
    // the qint64 limit of about 9.22e18, which has nineteen digits. A leading zero is refused, so
    // "0" and "07" never match and each patch has a single spelling.
    if (text.isEmpty() || text.size() > 18 || text.startsWith(QLatin1Char('0')))
        return std::nullopt;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    return text.toLongLong();
}

// Sessions are stored and looked up by the raw 32-byte SHA-256 of the cookie's token, so the
// database in this code only ever sees the digest.
QByteArray tokenDigest(const QByteArray &token)
{
    return QCryptographicHash::hash(token, QCryptographicHash::Sha256);
}

// The address a listing gives for a patch's file. sharedFile accepts exactly this shape: folder,
// decimal id, then the parameter-order file name.
QString sharedFileLocation(qint64 id)
{
    return QStringLiteral("%1/%2/%3")
        .arg(QLatin1String(CloudProtocol::FilesFolder))
        .arg(id)
        .arg(QLatin1String(PlistFiles::ParameterOrderFileName));
}
} // namespace

// Keeps a reference to the database, so the database must outlive the service. Every time this
// service records or compares is taken from the clock.
CloudService::CloudService(CommunityDatabase &database, Settings settings, Clock clock)
    : m_database(database), m_settings(std::move(settings)), m_clock(std::move(clock))
{
}

// Shared-file paths are matched first, by prefix, and need GET. Every other address must equal one
// of the five script paths and needs POST. An unknown path gets 404 whatever its method, and a
// known path with the wrong method gets 405.
ServerReply CloudService::handle(const ServerRequest &request)
{
    using namespace CloudProtocol;
    const QByteArray filesPrefix = QByteArray("/") + FilesFolder + '/';
    if (request.path.startsWith(filesPrefix)) {
        if (request.method != "GET")
            return methodNotAllowed("GET");
        return sharedFile(request.path);
    }

    const QByteArray path = request.path;
    const bool known = path == scriptPath(CreateUserScript) ||
                       path == scriptPath(CheckUserScript) || path == scriptPath(UploadScript) ||
                       path == scriptPath(ListingScript) ||
                       path == scriptPath(DownloadRegistrationScript);
    if (!known)
        return text(404, QStringLiteral("There is nothing at this address."));
    if (request.method != "POST")
        return methodNotAllowed("POST");

    // The query is parsed only after path and method pass, and a query that fails to decode is
    // refused with 400 before any endpoint runs.
    const std::optional<QueryValues> query = QueryValues::parse(request.query);
    if (!query)
        return text(400, QStringLiteral("The request holds text that is not UTF-8, or a NUL "
                                        "character, so the server cannot read it. Nothing was "
                                        "changed."));
    if (path == scriptPath(CreateUserScript))
        return createAccount(*query);
    if (path == scriptPath(CheckUserScript))
        return checkLogin(*query);
    if (path == scriptPath(UploadScript))
        return upload(request, *query);
    if (path == scriptPath(ListingScript))
        return listing(*query);
    // Only the registration script is left once the four other matches fail.
    return registerDownload(*query);
}

// The database's own message goes only to the server log; the client gets a general 503. The
// reconnect is meant to help the next request, and this request is not retried.
ServerReply CloudService::databaseFailure()
{
    qWarning("corvessa-cloud: database error: %s", qUtf8Printable(m_database.lastError()));
    m_database.reconnectIfDropped();
    return text(503, QStringLiteral("The community server cannot reach its database just now. "
                                    "Nothing was changed; please try again in a moment."));
}

// Runs the cheap checks before any database work: blank, too long, untrimmed or control-character
// names, the reserved NobodyLoggedIn name, then the e-mail shape. Lengths count UTF-16 code units,
// as QString::size does.
ServerReply CloudService::createAccount(const QueryValues &query)
{
    using namespace CloudProtocol;
    const QString name = query.value(UserNameKey);
    const QString email = query.value(EmailKey);
    if (name.trimmed().isEmpty())
        return text(400, QStringLiteral("Please choose a user name."));
    if (name.size() > MaxUserNameLength)
        return text(400, QStringLiteral("A user name can be at most %1 characters long.")
                             .arg(MaxUserNameLength));
    if (name != name.trimmed() || holdsControlCharacters(name))
        return text(400, QStringLiteral("A user name cannot begin or end with a space, "
                                        "or hold line breaks or other control characters."));
    if (name == QLatin1String(NobodyLoggedIn))
        return text(
            409,
            QStringLiteral("The user name \"%1\" is reserved. Please choose another.").arg(name));
    if (email.size() > MaxEmailLength || !isEmailAddress(email))
        return text(400,
                    QStringLiteral("Please enter an e-mail address, such as name@example.com."));

    // The plain PIN stays in memory and goes into the reply or the mail; the database gets only
    // its salted digest with the configured round count.
    const QString pin = PinDigest::newPin();
    switch (m_database.createUser(name, email, PinDigest::digest(pin, m_settings.pinRounds),
                                  m_clock())) {
    case CommunityDatabase::Outcome::Refused:
        return text(409,
                    QStringLiteral("The user name \"%1\" is already taken. Please choose another.")
                        .arg(name));
    case CommunityDatabase::Outcome::Failed:
        return databaseFailure();
    case CommunityDatabase::Outcome::Done:
        break;
    }
    // With Reply delivery the PIN goes back in the response body, so the account can be used at
    // once.
    if (m_settings.pinDelivery == PinDelivery::Reply)
        return text(200,
                    QStringLiteral("Welcome, %1! Your PIN is %2. Keep it safe: you need it with "
                                   "your user name to log in.")
                        .arg(name, pin));
    // PinMail::send reports failure with a non-empty message. The new row is then removed, because
    // nobody could learn its PIN and the name would stay taken.
    const QString mailError = PinMail::send(m_settings.sendmailPath, email, name, pin);
    if (!mailError.isEmpty()) {
        qWarning("corvessa-cloud: the PIN mail for a new account failed: %s",
                 qUtf8Printable(mailError));
        m_database.removeUser(name);
        return text(503,
                    QStringLiteral("The server could not send your PIN by e-mail, so the account "
                                   "was not created. Please try again later."));
    }
    return text(200, QStringLiteral("Welcome, %1! Your PIN is on its way to %2. Enter it with your "
                                    "user name to log in.")
                         .arg(name, email));
}

// Reads the newest MaxWrongPins failure times, newest first. A pause applies only when all five
// lie within PauseMinutes of each other, and it lasts until the newest plus that window. Example:
// failures at 1000 to 1400 seconds, window 900, now 1500: left is 1400 + 900 - 1500 = 800 seconds,
// rounded up to 14 minutes by (800 + 59) / 60. Fewer than five failures, or a spread over 900
// seconds, give 0.
std::optional<int> CloudService::pausedMinutes(const QString &name)
{
    const std::optional<QList<qint64>> failures =
        m_database.latestLoginFailures(name, MaxWrongPins);
    if (!failures)
        return std::nullopt;
    const qint64 window = PauseMinutes * 60;
    const qint64 now = m_clock().toSecsSinceEpoch();
    if (failures->size() < MaxWrongPins || failures->first() - failures->last() > window)
        return 0;
    const qint64 left = failures->first() + window - now;
    return left <= 0 ? 0 : static_cast<int>((left + 59) / 60);
}

// The pause is checked before the PIN, so a paused name gets 429 even with the right PIN, and no
// digest is computed for it.
ServerReply CloudService::checkLogin(const QueryValues &query)
{
    using namespace CloudProtocol;
    const QString name = query.value(UserNameKey);
    const QString pin = query.value(PinCodeKey);
    const auto pausedText = [&](int minutes) {
        return text(
            429, QStringLiteral("Too many wrong PINs were entered for %1, so log-ins for this name "
                                "are paused. Please try again in %2.")
                     .arg(name, minutes == 1 ? QStringLiteral("1 minute")
                                             : QStringLiteral("%1 minutes").arg(minutes)));
    };
    const std::optional<int> paused = pausedMinutes(name);
    if (!paused)
        return databaseFailure();
    if (*paused > 0)
        return pausedText(*paused);

    bool failed = false;
    const std::optional<PinDigest::Stored> stored = m_database.storedPin(name, &failed);
    if (failed)
        return databaseFailure();
    const QString wrong = QStringLiteral("The user name or the PIN is not right.");
    if (!stored) {
        // As slow as a real check, so no one learns which names exist.
        PinDigest::digest(pin, m_settings.pinRounds);
        return text(403, wrong);
    }
    // A wrong PIN is recorded, then the pause is read again, so the attempt that reaches
    // MaxWrongPins already answers 429 instead of 403. Unknown names record nothing, so they never
    // become paused.
    if (!PinDigest::matches(pin, *stored)) {
        if (!m_database.recordLoginFailure(name, m_clock().toSecsSinceEpoch()))
            return databaseFailure();
        const std::optional<int> nowPaused = pausedMinutes(name);
        // If the re-read fails, the answer falls back to the plain 403 instead of 503, because the
        // failure itself is already stored.
        if (nowPaused && *nowPaused > 0)
            return pausedText(*nowPaused);
        return text(403, wrong);
    }

    // 32 random bytes as hex make a 64-character token. Only its digest is stored, so the cookie
    // holds the one copy.
    const QByteArray token = PinDigest::randomBytes(32).toHex();
    const qint64 expires = m_clock().toSecsSinceEpoch() + SessionSeconds;
    // Failures are cleared only on a log-in that succeeds. If either write fails, the client gets
    // 503 and no cookie.
    if (!m_database.clearLoginFailures(name) ||
        !m_database.createSession(tokenDigest(token), name, expires))
        return databaseFailure();
    ServerReply reply = text(200, QLatin1String(LoginAccepted));
    // Max-Age equals SessionSeconds (2592000 seconds, thirty days), so the browser keeps the
    // cookie about as long as the session row lasts. HttpOnly hides it from page scripts, and
    // SameSite=Strict keeps it off cross-site requests.
    reply.headers.append({QByteArrayLiteral("Set-Cookie"),
                          QByteArray(SessionCookie) + '=' + token + "; Path=/; Max-Age=" +
                              QByteArray::number(SessionSeconds) + "; HttpOnly; SameSite=Strict"});
    return reply;
}

// Splits the Cookie header on ';' and tries every piece named SessionCookie in order, so a stale
// cookie of the same name does not hide a valid one. The first live session wins, and a database
// error returns nullopt at once. With no live match the result is an empty string, which never
// equals an uploader because upload refuses empty names first.
std::optional<QString> CloudService::sessionUser(const QByteArray &cookieHeader)
{
    const QByteArray prefix = QByteArray(SessionCookie) + '=';
    for (const QByteArray &piece : cookieHeader.split(';')) {
        const QByteArray cookie = piece.trimmed();
        if (!cookie.startsWith(prefix))
            continue;
        const std::optional<QString> user = m_database.sessionUser(
            tokenDigest(cookie.mid(prefix.size())), m_clock().toSecsSinceEpoch());
        if (!user || !user->isEmpty())
            return user;
    }
    return QString();
}

// Checks run from cheapest to dearest: query values and body size first, then the account and its
// session, then field limits. The multipart and plist parses come last, so an anonymous or
// oversized upload is refused before its body is parsed.
ServerReply CloudService::upload(const ServerRequest &request, const QueryValues &query)
{
    using namespace CloudProtocol;
    const QString user = query.value(UploaderKey);
    const QString plugin = query.value(PluginKey);
    // An upload that leaves the comments out is shared without any (a
    // missing value would reach the database as NULL, which it refuses).
    const QString comments = query.has(CommentsKey) ? query.value(CommentsKey) : QStringLiteral("");
    if (user.isEmpty() || user == QLatin1String(NobodyLoggedIn))
        return text(403, QStringLiteral("Please log in to share your mapping with the community."));
    // The limit applies to the whole raw form body, boundaries and headers included, so the file
    // itself must be somewhat smaller.
    if (request.body.size() > m_settings.maxUploadBytes)
        return text(413,
                    QStringLiteral("The upload is larger than the %1 bytes this server accepts.")
                        .arg(m_settings.maxUploadBytes));

    bool failed = false;
    const std::optional<PinDigest::Stored> account = m_database.storedPin(user, &failed);
    if (failed)
        return databaseFailure();
    if (!account)
        return text(403, QStringLiteral("There is no account named \"%1\". Please log in to share "
                                        "your mapping.")
                             .arg(user));
    // The upload names its user without a PIN: only the session that a
    // log-in with the right PIN started may share in that name.
    const std::optional<QString> sessionOwner = sessionUser(request.cookie);
    if (!sessionOwner)
        return databaseFailure();
    if (*sessionOwner != user)
        return text(403,
                    QStringLiteral("Please log in as %1 again to share your mapping.").arg(user));

    if (plugin.trimmed().isEmpty())
        return text(400, QStringLiteral("The upload names no plug-in, so it cannot be listed."));
    if (plugin.size() > MaxPluginNameLength)
        return text(400, QStringLiteral("The plug-in name is longer than %1 characters.")
                             .arg(MaxPluginNameLength));
    // The comments limit counts UTF-16 code units, the same unit the reply reports.
    if (comments.size() > MaxCommentsLength)
        return text(400,
                    QStringLiteral("Comments can be at most %1 characters long; these have %2.")
                        .arg(MaxCommentsLength)
                        .arg(comments.size()));

    // The boundary comes from the Content-Type header; without one the body cannot be split into
    // parts.
    const std::optional<QByteArray> boundary = MultipartForm::boundaryOf(request.contentType);
    if (!boundary)
        return text(
            400, QStringLiteral("The upload is not a form with a file in it. Nothing was stored."));
    const MultipartForm::Result form = MultipartForm::parse(request.body, *boundary);
    if (!form.ok())
        return text(400,
                    QStringLiteral("The upload arrived incomplete or garbled (%1). Nothing was "
                                   "stored; please share it again.")
                        .arg(form.error));
    const MultipartForm::Part *file = nullptr;
    // Only the first part named UploadFieldName counts; other parts, and any later part with that
    // name, are ignored.
    for (const MultipartForm::Part &part : form.parts) {
        if (part.name == UploadFieldName) {
            file = &part;
            break;
        }
    }
    if (!file || file->content.isEmpty())
        return text(400, QStringLiteral("The upload holds no mapping file. Nothing was stored."));

    const QString fileName = QString::fromLatin1(PlistFiles::ParameterOrderFileName);
    const ParameterOrderFile::ReadResult read = ParameterOrderFile::parse(file->content, fileName);
    // The file must parse as a parameter-order file and hold a ControlSurfaceParameterOrder string
    // list. 422 marks a readable request whose content is refused. The bytes stored are the
    // upload's own, not a rewritten copy.
    if (!read.ok() ||
        !ParameterOrderFile::stringList(read.root, PlistKeys::ControlSurfaceParameterOrder))
        return text(
            422,
            QStringLiteral("The file is not a parameter-order file (%1). Nothing was stored.")
                .arg(read.ok() ? QStringLiteral("it has no %1 list")
                                     .arg(QLatin1String(PlistKeys::ControlSurfaceParameterOrder))
                               : read.error));

    // addPatch stores the row, the file and the revision bump in one transaction, so a listing
    // never shows an id whose file is missing.
    const std::optional<qint64> id =
        m_database.addPatch(plugin, user, comments, m_clock(), file->content);
    if (!id)
        return databaseFailure();
    return text(200, QStringLiteral("Thank you, %1! Your mapping for %2 is shared as patch %3.")
                         .arg(user, plugin)
                         .arg(*id));
}

// Every answer from here is JSON, even an empty list, so contentType is set before the first
// return. databaseFailure builds its own text reply instead.
ServerReply CloudService::listing(const QueryValues &query)
{
    const QString plugin = query.value(CloudProtocol::PluginKey);
    ServerReply reply;
    reply.contentType = QByteArrayLiteral("application/json");
    // The revision is read before the rows: rows newer than their revision
    // only cost a rebuild next time, never a stale listing.
    const std::optional<qint64> revision = m_database.listingRevision(plugin);
    if (!revision)
        return databaseFailure();
    // Revision 0 means the plug-in has no row in listing_revisions, that is, it never had an
    // upload. "[]" is then sent without reading patches or touching the cache.
    if (*revision == 0) {
        reply.body = QByteArrayLiteral("[]");
        return reply;
    }
    // A cached body counts only for the exact revision it was built at. Any upload or counted
    // download raises the revision, so the lookup misses and the listing is rebuilt.
    if (const std::optional<QByteArray> cached = m_listings.find(plugin, *revision)) {
        reply.body = *cached;
        return reply;
    }
    const std::optional<QList<CommunityDatabase::Patch>> patches = m_database.patchesOf(plugin);
    if (!patches)
        return databaseFailure();
    // Entries come newest first, in the order patchesOf returns them. uploaded stays the UTC ISO
    // text stored with the row, and downloads is the count at build time.
    QJsonArray entries;
    for (const CommunityDatabase::Patch &patch : *patches) {
        entries.append(QJsonObject{
            {QLatin1String(CloudProtocol::PatchIdKey), patch.id},
            {QLatin1String("fileLocation"), sharedFileLocation(patch.id)},
            {QLatin1String("userComments"), patch.comments},
            {QLatin1String("userName"), patch.userName},
            {QLatin1String("uploaded"), patch.uploaded},
            {QLatin1String("downloads"), patch.downloads},
        });
    }
    reply.body = QJsonDocument(entries).toJson(QJsonDocument::Compact);
    m_listings.store(plugin, *revision, reply.body);
    return reply;
}

// A non-number answers 400 with the given text echoed, and an unknown id answers 404.
// countDownload also raises the plug-in's revision, because the count appears in each listing
// entry.
ServerReply CloudService::registerDownload(const QueryValues &query)
{
    const QString given = query.value(CloudProtocol::PatchIdKey);
    const std::optional<qint64> id = patchNumber(given);
    if (!id)
        return text(400, QStringLiteral("\"%1\" is not a patch number.").arg(given));
    switch (m_database.countDownload(*id)) {
    case CommunityDatabase::Outcome::Done:
        return text(200, QStringLiteral("Download of patch %1 counted.").arg(*id));
    case CommunityDatabase::Outcome::Refused:
        return text(404, QStringLiteral("There is no patch %1.").arg(*id));
    case CommunityDatabase::Outcome::Failed:
        break;
    }
    return databaseFailure();
}

// Example: "/files/12/CSParameterOrder.plist" splits into "", "files", "12" and the file name,
// four segments, and yields id 12. An extra or missing segment, a leading-zero id, or any other
// file name answers 404.
ServerReply CloudService::sharedFile(const QByteArray &path)
{
    // Only files/<number>/CSParameterOrder.plist names a file; the number
    // picks a row, and nothing of the path ever reaches a file system.
    const QList<QByteArray> segments = path.split('/');
    const std::optional<qint64> id =
        segments.size() == 4 ? patchNumber(QString::fromLatin1(segments.at(2))) : std::nullopt;
    if (!id || segments.at(3) != PlistFiles::ParameterOrderFileName)
        return text(404, QStringLiteral("There is no such file."));
    ServerReply reply;
    // fileContent fills reply.body directly on Done. Refused means no file row exists for that id.
    switch (m_database.fileContent(*id, &reply.body)) {
    case CommunityDatabase::Outcome::Done:
        reply.contentType = QByteArrayLiteral("application/octet-stream");
        return reply;
    case CommunityDatabase::Outcome::Refused:
        return text(404, QStringLiteral("There is no such file."));
    case CommunityDatabase::Outcome::Failed:
        break;
    }
    return databaseFailure();
}
