/*
 * Turns the command line into ServerOptions. QCommandLineParser reads the options and their
 * defaults. Each value is then checked in turn, and the first bad one ends parsing with a message
 * and exit code 2. --help and --version also end it, with their text and exit code 0. The database
 * URL is checked by DatabaseLocation::parse, and any error shows the URL only in its shown form.
 */
#include "server/ServerOptions.h"
#include <QCommandLineParser>
#include <QStandardPaths>
#include <QUrl>

namespace {
bool parseListen(const QString &text, QHostAddress *address, quint16 *port)
{
    // The last colon is used, so "[::1]:8080" splits before the port. A colon at the start, as in
    // ":8080", leaves no host and is refused.
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    QString host = text.left(colon);
    // Brackets around an IPv6 host are removed, because setAddress takes the bare address.
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    bool ok = false;
    const uint number = text.mid(colon + 1).toUInt(&ok);
    if (!ok || number > 65535 || !address->setAddress(host))
        return false;
    *port = static_cast<quint16>(number);
    return true;
}

// A database URL as the error message may show it: never with a password,
// which would go on to the terminal and into whatever log keeps the output.
QString shownDatabaseUrl(const QString &url)
{
    // A sqlite: URL is only a file path and is shown unchanged.
    if (url.startsWith(QLatin1String("sqlite:")))
        return url;
    const QUrl parsed(url, QUrl::TolerantMode);
    // The query is removed along with the password, since it may carry connection settings such as
    // a socket folder.
    return parsed.isValid() ? parsed.toDisplayString(QUrl::RemovePassword | QUrl::RemoveQuery)
                            : QStringLiteral("(not a URL)");
}
} // namespace

QString ServerOptions::defaultDatabasePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/community.sqlite");
}

std::optional<ServerOptions> ServerOptions::parse(const QStringList &arguments, QString *message,
                                                  int *exitCode)
{
    *exitCode = 2;
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "The Corvessa community server: accounts, shared mappings and their listing, "
        "for Corvessa Mapper's cloud features.\n"
        "Point the editor's cloudBaseURL preference at http://ADDRESS:PORT/."));
    const QCommandLineOption listen(
        QStringLiteral("listen"),
        QStringLiteral("Address and port to serve on; use 0 as the port to take any free one "
                       "(default 127.0.0.1:8080)."),
        QStringLiteral("ADDRESS:PORT"), QStringLiteral("127.0.0.1:8080"));
    const QCommandLineOption database(
        QStringLiteral("database"),
        QStringLiteral(
            "Where the community's data lives: sqlite:PATH for one machine (default: %1), "
            "or postgresql://USER@HOST[:PORT]/DB for several server instances sharing "
            "one database; add ?host=/socket/folder for a Unix socket, and give the "
            "password in PGPASSWORD or ~/.pgpass.")
            .arg(defaultDatabasePath()),
        QStringLiteral("URL"));
    const QCommandLineOption pinDelivery(
        QStringLiteral("pin-delivery"),
        QStringLiteral(
            "How a new account gets its PIN: 'reply' shows it in the editor (for a server "
            "on your own machine; the default), 'mail' sends it to the account's "
            "e-mail address through sendmail."),
        QStringLiteral("reply|mail"), QStringLiteral("reply"));
    const QCommandLineOption sendmail(
        QStringLiteral("sendmail"),
        QStringLiteral(
            "The sendmail program that --pin-delivery mail uses (default /usr/sbin/sendmail)."),
        QStringLiteral("PATH"), QStringLiteral("/usr/sbin/sendmail"));
    const QCommandLineOption maxUpload(
        QStringLiteral("max-upload"),
        QStringLiteral("Largest request body accepted, in bytes; larger uploads are refused "
                       "before they are read (default 1048576, 1 MiB)."),
        QStringLiteral("BYTES"), QStringLiteral("1048576"));
    const QCommandLineOption quiet(QStringLiteral("quiet"),
                                   QStringLiteral("Do not log one line per request."));
    parser.addOptions({listen, database, pinDelivery, sendmail, maxUpload, quiet});
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();

    // Unknown options and missing values end up here, with exitCode still 2.
    if (!parser.parse(arguments)) {
        *message = parser.errorText();
        return std::nullopt;
    }
    // Help and version are answered before any value is checked, so --help works even beside a bad
    // --listen.
    if (parser.isSet(help) || parser.isSet(version)) {
        *message =
            parser.isSet(help)
                ? parser.helpText()
                : QStringLiteral("corvessa-cloud %1").arg(QCoreApplication::applicationVersion());
        *exitCode = 0;
        return std::nullopt;
    }
    // The server takes no positional arguments, so any bare word is refused, and the first one is
    // named in the message.
    if (!parser.positionalArguments().isEmpty()) {
        *message = QStringLiteral("unexpected argument %1; see --help")
                       .arg(parser.positionalArguments().constFirst());
        return std::nullopt;
    }

    ServerOptions options;
    if (!parseListen(parser.value(listen), &options.address, &options.port)) {
        *message = QStringLiteral("--listen wants ADDRESS:PORT, such as 127.0.0.1:8080; got %1")
                       .arg(parser.value(listen));
        return std::nullopt;
    }
    // Without --database, the SQLite file in the application's data folder is used; its location
    // depends on the organization and application names already set.
    const QString url = parser.isSet(database) ? parser.value(database)
                                               : QStringLiteral("sqlite:") + defaultDatabasePath();
    QString error;
    const std::optional<DatabaseLocation> location = DatabaseLocation::parse(url, &error);
    if (!location) {
        *message = QStringLiteral("--database %1: %2").arg(shownDatabaseUrl(url), error);
        return std::nullopt;
    }
    options.database = *location;
    // The comparison is case-sensitive, so "Mail" is refused just like any other unknown value.
    const QString delivery = parser.value(pinDelivery);
    if (delivery == QLatin1String("reply"))
        options.service.pinDelivery = CloudService::PinDelivery::Reply;
    else if (delivery == QLatin1String("mail"))
        options.service.pinDelivery = CloudService::PinDelivery::Mail;
    else {
        *message = QStringLiteral("--pin-delivery is reply or mail; got %1").arg(delivery);
        return std::nullopt;
    }
    options.service.sendmailPath = parser.value(sendmail);
    bool ok = false;
    // The value must be a plain integer, so "1MiB" fails to convert. Zero and negative values are
    // refused, and there is no upper bound.
    options.service.maxUploadBytes = parser.value(maxUpload).toLongLong(&ok);
    if (!ok || options.service.maxUploadBytes <= 0) {
        *message = QStringLiteral("--max-upload wants a number of bytes; got %1")
                       .arg(parser.value(maxUpload));
        return std::nullopt;
    }
    options.quiet = parser.isSet(quiet);
    return options;
}
