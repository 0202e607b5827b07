/*
 * Starts the community server. It parses the options, opens the database, connects CloudService's
 * handler to the HTTP front end with the upload limit, starts listening, and runs the Qt event
 * loop until SIGINT or SIGTERM quits it. A failure before the loop prints to standard error and
 * exits 1. Option problems exit with the code parse chose.
 */
#include "server/CloudService.h"
#include "server/CommunityDatabase.h"
#include "server/HttpFrontEnd.h"
#include "server/ServerExchange.h"
#include "server/ServerOptions.h"
#include <QCoreApplication>
#include <csignal>
#include <cstdio>

namespace {
void quitOnSignal(int)
{
    QCoreApplication::quit();
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // These names come before option parsing, because the default database path is built from the
    // application data location, which depends on them.
    QCoreApplication::setOrganizationName(QStringLiteral("Vexlan"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvessa Cloud"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1"));

    QString message;
    int exitCode = 0;
    const std::optional<ServerOptions> options =
        ServerOptions::parse(QCoreApplication::arguments(), &message, &exitCode);
    if (!options) {
        // Help and version text goes to standard output with exit code 0; errors go to standard
        // error.
        std::fprintf(exitCode == 0 ? stdout : stderr, "%s\n", qUtf8Printable(message));
        return exitCode;
    }

    QString error;
    std::optional<CommunityDatabase> database =
        CommunityDatabase::open(options->database, QStringLiteral("community"), &error);
    if (!database) {
        std::fprintf(stderr, "corvessa-cloud: %s\n", qUtf8Printable(error));
        return 1;
    }
    CloudService service(*database, options->service);
    // The handler holds service by reference, which stays valid because service lives until main
    // returns after the event loop ends.
    HttpFrontEnd front([&service](const ServerRequest &request) { return service.handle(request); },
                       options->service.maxUploadBytes);
    front.setLogging(!options->quiet);
    // listenOn returns the port actually bound, or 0 on failure. When port 0 was asked for, this
    // bound port is the one printed below.
    const quint16 port = front.listenOn(options->address, options->port, &error);
    if (port == 0) {
        std::fprintf(stderr, "corvessa-cloud: cannot listen on %s:%u: %s\n",
                     qUtf8Printable(options->address.toString()), options->port,
                     qUtf8Printable(error));
        return 1;
    }
    // The handlers are installed only once the server is listening; they quit the event loop, so
    // exec returns and main ends normally.
    std::signal(SIGINT, quitOnSignal);
    std::signal(SIGTERM, quitOnSignal);

    const QString host = options->address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QStringLiteral("[%1]").arg(options->address.toString())
                             : options->address.toString();
    // The first line on standard output names the address, for whoever
    // started the server with port 0.
    std::printf("corvessa-cloud: serving http://%s:%u/ from %s\n", qUtf8Printable(host), port,
                qUtf8Printable(options->database.describe()));
    // Standard output is usually block-buffered when piped, so without this flush a reader waiting
    // for the address line might not receive it.
    std::fflush(stdout);
    return QCoreApplication::exec();
}
