#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// What every fuzz target's process shares: an application object (Qt SQL
// and the file classes want one), quiet Qt warnings (a refused input is not
// news), a scratch folder below TMPDIR, and one way to report a fault.
namespace FuzzProcess {

inline void dropChatter(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qUtf8Printable(message));
}

inline void setUp(int *argc, char ***argv)
{
    static QCoreApplication *application = new QCoreApplication(*argc, *argv);
    (void)application;
    qInstallMessageHandler(dropChatter);
}

// A folder of its own for this process, removed when it ends normally; the
// fuzz runner removes the scratch folder above it in any case.
inline QString scratchFolder()
{
    static QTemporaryDir *folder = new QTemporaryDir();
    if (!folder->isValid()) {
        std::fprintf(stderr, "fuzz: cannot make a scratch folder: %s\n",
                     qUtf8Printable(folder->errorString()));
        std::abort();
    }
    return folder->path();
}

// The fuzzer's input as the program meets bytes: in a QByteArray of its own.
inline QByteArray bytesOf(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

// A fault with no crash of its own becomes one, so the fuzzer keeps the input.
inline void failOn(const QString &problem)
{
    if (problem.isEmpty())
        return;
    std::fprintf(stderr, "fuzz: %s\n", qUtf8Printable(problem));
    std::abort();
}
} // namespace FuzzProcess
