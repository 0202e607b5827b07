#include "server/DatabaseLocation.h"
#include <QRegularExpression>
#include <QUrl>

namespace {
bool plainOptionText(const QString &text)
{
    // Only letters, digits and _ . / - are allowed, at least one of them, so '=', ';' and spaces
    // can't pass and no key or value can split or add an option in the ';'-joined list.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./-]+$"));
    return plain.match(text).hasMatch();
}

std::optional<DatabaseLocation> fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return std::nullopt;
}
} // namespace

std::optional<DatabaseLocation> DatabaseLocation::parse(const QString &url, QString *error)
{
    DatabaseLocation location;
    if (url.startsWith(QLatin1String("sqlite:"))) {
        // 7 is the length of "sqlite:", so "sqlite:/srv/db.sqlite" keeps "/srv/db.sqlite".
        location.sqlitePath = url.mid(7);
        if (location.sqlitePath.isEmpty())
            return fail(error, QStringLiteral("sqlite: needs the path of the database file"));
        return location;
    }
    if (!url.startsWith(QLatin1String("postgresql://")) &&
        !url.startsWith(QLatin1String("postgres://")))
        return fail(error, QStringLiteral("a database URL starts with sqlite: or postgresql://"));

    const QUrl parsed(url, QUrl::StrictMode);
    // QUrl's error text goes on to quote the whole URL, password and all.
    if (!parsed.isValid())
        return fail(error,
                    QStringLiteral("not a valid URL: %1")
                        .arg(parsed.errorString().section(QLatin1String("; source was"), 0, 0)));
    if (!parsed.password().isEmpty())
        return fail(error, QStringLiteral("leave the password out of the URL; "
                                          "put it in PGPASSWORD or ~/.pgpass"));
    location.kind = Kind::Postgres;
    location.user = parsed.userName();
    location.host = parsed.host();
    location.port = parsed.port(5432);
    // The path minus its leading slash: "/community" gives "community", while "/" or "/a/b" is
    // refused below.
    location.database = parsed.path().mid(1);
    if (location.database.isEmpty() || location.database.contains(QLatin1Char('/')))
        return fail(error,
                    QStringLiteral("name the database after the host: postgresql://USER@HOST/DB"));

    QStringList options;
    const QStringList pairs =
        parsed.query(QUrl::FullyDecoded).split(QLatin1Char('&'), Qt::SkipEmptyParts);
    for (const QString &pair : pairs) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        const QString key = pair.left(equals);
        // A pair without '=' gets an empty value, which plainOptionText refuses: "sslmode=require"
        // passes, a bare "sslmode" does not.
        const QString value = equals < 0 ? QString() : pair.mid(equals + 1);
        if (!plainOptionText(key) || !plainOptionText(value))
            return fail(error,
                        QStringLiteral("the URL option %1 holds characters libpq options may not")
                            .arg(key));
        if (key == QLatin1String("host"))
            location.host = value;
        else if (key == QLatin1String("password"))
            return fail(error, QStringLiteral("leave the password out of the URL; "
                                              "put it in PGPASSWORD or ~/.pgpass"));
        else
            options << key + QLatin1Char('=') + value;
    }
    location.connectOptions = options.join(QLatin1Char(';'));
    // This is checked after the options, so a host option can stand in for a host the URL lacks.
    if (location.host.isEmpty())
        return fail(error, QStringLiteral("the URL names no host"));
    return location;
}

QString DatabaseLocation::describe() const
{
    if (kind == Kind::Sqlite)
        return QStringLiteral("sqlite:%1").arg(sqlitePath);
    // The options are left out and a password never gets this far, so this text can go in a log.
    return QStringLiteral("postgresql://%1@%2:%3/%4").arg(user, host).arg(port).arg(database);
}
