// The community server under load: 16 clients on loopback, each on its own
// keep-alive connection, list a plug-in with 200 shared mappings. The same
// server answering a fixed text of the same size from memory is the baseline,
// so the ratio is what the listing itself costs on top of the HTTP layer.
#include "BenchUtil.h"
#include "server/CloudService.h"
#include "server/CommunityDatabase.h"
#include "server/HttpFrontEnd.h"
#include "server/ServerExchange.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {
// 16 clients x 150 requests gives 2,400 requests per round.
constexpr int Clients = 16;
constexpr int RequestsPerClient = 150;
constexpr int Uploads = 200;
const char Plugin[] = "Bench Synth";

// A 60-entry order file whose names carry the upload number n, so each upload has different
// content.
QByteArray sampleFile(int n)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                     "<key>ControlSurfaceParameterOrder</key>\n<array>\n";
    for (int i = 0; i < 60; ++i)
        xml += "<string>" + QByteArray::number(i) + " Parameter " + QByteArray::number(n) +
               "</string>\n";
    return xml + "</array>\n</dict>\n</plist>\n";
}

// The server, on a thread of its own with its own database connection.
class ServerThread : public QThread
{
public:
    explicit ServerThread(QString databasePath) : m_path(std::move(databasePath)) {}
    // 0 means the server is not listening yet, 1 means the database failed to open, and any other
    // value is the bound port. main polls this value from its own thread, so it is atomic.
    quint16 port() const { return m_port.load(); }
    // main calls this only after wait(), once run() has finished writing m_fixed.
    QByteArray fixedBody() const { return m_fixed; }

protected:
    // Everything the server uses is created inside run(), so these objects belong to this thread
    // and are served by its event loop.
    void run() override
    {
        DatabaseLocation location;
        location.sqlitePath = m_path;
        QString error;
        std::optional<CommunityDatabase> db =
            CommunityDatabase::open(location, QStringLiteral("bench"), &error);
        if (!db) {
            std::fprintf(stderr, "bench server: %s\n", qUtf8Printable(error));
            // 1 is the failure value main waits for. Returning here ends the thread without
            // starting an event loop.
            m_port = 1;
            return;
        }
        // The 200 uploads are spread over 17 users, user0 to user16.
        for (int i = 0; i < Uploads; ++i)
            db->addPatch(
                QString::fromLatin1(Plugin), QStringLiteral("user%1").arg(i % 17),
                QStringLiteral("Mapping number %1, with a comment of ordinary length.").arg(i),
                QDateTime::currentDateTimeUtc(), sampleFile(i));
        CloudService service(*db, CloudService::Settings{});
        ServerRequest listing;
        listing.method = "POST";
        listing.path = "/vx_listplists.php";
        listing.query = "plugin=Bench%20Synth";
        // The listing is computed once here, and its body becomes the /fixed reply. Both targets
        // therefore return the same number of bytes.
        m_fixed = service.handle(listing).body;
        const QByteArray fixed = m_fixed;
        HttpFrontEnd front(
            [&service, fixed](const ServerRequest &request) {
                if (request.path == "/fixed") {
                    ServerReply reply;
                    reply.contentType = QByteArrayLiteral("application/json");
                    reply.body = fixed;
                    return reply;
                }
                return service.handle(request);
            },
            1024 * 1024);
        front.setLogging(false);
        m_port = front.listenOn(QHostAddress::LocalHost, 0, &error);
        // The event loop runs until main calls quit(). db, service and front live on this stack
        // frame until then.
        exec();
    }

private:
    QString m_path;
    std::atomic<quint16> m_port{0};
    QByteArray m_fixed;
};

// One load round: the wall time for all clients, the latency of each successful request, and the
// number of failed requests.
struct Round
{
    double seconds = 0;
    std::vector<double> latenciesMs;
    int failures = 0;
};

// One client: a keep-alive connection sending `count` requests one after another.
void client(quint16 port, const std::string &request, int count, std::vector<double> *latencies,
            std::atomic<int> *failures)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        *failures += count;
        ::close(fd);
        return;
    }
    // buffer persists across requests, so bytes received past one reply stay for the next.
    std::string buffer;
    char chunk[65536];
    for (int i = 0; i < count; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (::send(fd, request.data(), request.size(), 0) != static_cast<ssize_t>(request.size())) {
            ++*failures;
            break;
        }
        // Read the head, then as many body bytes as Content-Length says.
        size_t headEnd = std::string::npos;
        size_t needed = 0;
        bool ok = true;
        while (true) {
            if (headEnd == std::string::npos) {
                headEnd = buffer.find("\r\n\r\n");
                if (headEnd != std::string::npos) {
                    const size_t at = buffer.find("Content-Length: ");
                    // needed is where the head ends, plus the 4-byte blank line, plus the body
                    // length. A head ending at 100 with Content-Length: 500 needs 604 bytes. If
                    // the header is absent from the head, the body is taken as empty.
                    needed = headEnd + 4 + (at < headEnd ? std::stoul(buffer.substr(at + 16)) : 0);
                    // A status other than 200 still reads the whole reply but marks it as a
                    // failure.
                    if (buffer.compare(0, 12, "HTTP/1.1 200") != 0)
                        ok = false;
                }
            }
            if (headEnd != std::string::npos && buffer.size() >= needed)
                break;
            const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
            // A closed connection or a receive error ends this request as a failure.
            if (got <= 0) {
                ok = false;
                break;
            }
            buffer.append(chunk, static_cast<size_t>(got));
        }
        if (!ok) {
            ++*failures;
            // After one failure the client stops. Its remaining requests are neither sent nor
            // counted, so failures rises by only 1.
            break;
        }
        // Drops the reply just read and keeps any bytes of the next one.
        buffer.erase(0, needed);
        // The latency spans from send to the last byte of the reply.
        latencies->push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    ::close(fd);
}

Round load(quint16 port, const char *target)
{
    const std::string request =
        std::string("POST ") + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n";
    // Each thread writes only its own vector, so these need no lock; only failures is shared, and
    // it is atomic.
    std::vector<std::vector<double>> latencies(Clients);
    std::atomic<int> failures{0};
    QElapsedTimer timer;
    timer.start();
    std::vector<std::thread> threads;
    for (int c = 0; c < Clients; ++c)
        threads.emplace_back(client, port, request, RequestsPerClient, &latencies[c], &failures);
    for (std::thread &thread : threads)
        thread.join();
    Round round;
    // The wall time spans from before the first thread starts to after the last join.
    round.seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    for (const auto &some : latencies)
        round.latenciesMs.insert(round.latenciesMs.end(), some.begin(), some.end());
    round.failures = failures.load();
    return round;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Takes index p x size, capped at the last element; for 2,400 values, p = 0.99 gives index
    // 2,376.
    return values[std::min(values.size() - 1,
                           static_cast<size_t>(p * static_cast<double>(values.size())))];
}

void describe(const char *what, const Round &round)
{
    // Requests per second counts only the successful requests.
    const double count = static_cast<double>(round.latenciesMs.size());
    std::printf("server %s: %d clients, %.0f requests, %.0f requests/s, p99 %.2f ms, %d failed\n",
                what, Clients, count, count / round.seconds, percentile(round.latenciesMs, 0.99),
                round.failures);
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    ServerThread server(folder.filePath(QStringLiteral("bench.sqlite")));
    server.start();
    // Polls until run() either binds a port or sets the failure value 1.
    while (server.port() == 0)
        QThread::msleep(10);
    if (server.port() == 1)
        return 1;

    // Alternate the two, keeping each one's best round: the machine's noise
    // falls on both alike.
    load(server.port(), "/fixed"); // warm-up
    Round bestFixed, bestListing;
    for (int r = 0; r < 3; ++r) {
        const Round fixed = load(server.port(), "/fixed");
        const Round listing = load(server.port(), "/vx_listplists.php?plugin=Bench%20Synth");
        // The best round is the one with the least wall time. r == 0 seeds both, because a default
        // Round has 0 seconds and would always look best.
        if (r == 0 || fixed.seconds < bestFixed.seconds)
            bestFixed = fixed;
        if (r == 0 || listing.seconds < bestListing.seconds)
            bestListing = listing;
    }
    // quit() stops the server thread's event loop, and wait() lets run() unwind, after which
    // fixedBody can be read.
    server.quit();
    server.wait();

    std::printf("server listing: %d uploads for one plug-in, reply of %lld bytes\n", Uploads,
                static_cast<long long>(server.fixedBody().size()));
    describe("fixed reply", bestFixed);
    describe("listing", bestListing);
    const bool failed = bestFixed.failures > 0 || bestListing.failures > 0;
    // Wall time per successful request. For example, 0.5 ms for a listing against 0.3 ms fixed
    // gives 1.67, within the goal of 2.
    const double perFixed = bestFixed.seconds / static_cast<double>(bestFixed.latenciesMs.size());
    const double perListing =
        bestListing.seconds / static_cast<double>(bestListing.latenciesMs.size());
    printRatio("server", perListing / perFixed, "fixed-reply", 2);
    return failed ? 1 : 0;
}
