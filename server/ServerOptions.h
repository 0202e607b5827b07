#pragma once
#include "server/CloudService.h"
#include "server/DatabaseLocation.h"
#include <QHostAddress>
#include <QStringList>
#include <optional>
// The command line of corvessa-cloud.
struct ServerOptions
{
    QHostAddress address = QHostAddress::LocalHost;
    quint16 port = 8080;
    DatabaseLocation database;
    CloudService::Settings service;
    bool quiet = false;

    // Options from the arguments; nullopt with `message` set when they are
    // wrong, or when --help or --version asked for a text instead (`exitCode` 0).
    static std::optional<ServerOptions> parse(const QStringList &arguments, QString *message,
                                              int *exitCode);
    // The SQLite file used when --database is not given.
    static QString defaultDatabasePath();
};
