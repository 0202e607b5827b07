#pragma once
#include <QString>
#include <optional>
// Where the community's data lives: an SQLite file for one machine, or a
// PostgreSQL database that any number of server instances share.
struct DatabaseLocation
{
    enum class Kind { Sqlite, Postgres };
    Kind kind = Kind::Sqlite;
    QString sqlitePath;
    QString user;
    QString host; // a host name, or a folder holding PostgreSQL's Unix socket
    int port = 5432;
    QString database;
    QString connectOptions; // libpq options from the URL's query, "key=value;..."

    // "sqlite:PATH" or "postgresql://USER@HOST[:PORT]/DB[?host=/socket/dir&sslmode=...]".
    // A password in the URL is refused: it would show in the process list;
    // libpq takes it from PGPASSWORD or ~/.pgpass instead.
    static std::optional<DatabaseLocation> parse(const QString &url, QString *error);
    QString describe() const;
};
