// Saves two full-page mappings in turn into the file it is given until it is
// killed; prints one line once the first save is on disk.
#include "mapping/MappingStore.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2)
        return 2;
    QVector<ParameterEntry> alpha(37), beta(37);
    for (int i = 0; i < 37; ++i) {
        alpha[i].paramNum = QStringLiteral("1");
        alpha[i].parameter = QStringLiteral("Alpha");
        beta[i].paramNum = QStringLiteral("2");
        beta[i].parameter = QStringLiteral("Beta");
    }
    for (long round = 0;; ++round) {
        const auto result = MappingStore::save(args[1], round % 2 ? beta : alpha, 1);
        if (!result.ok()) {
            std::fprintf(stderr, "%s\n", qPrintable(result.error));
            return 1;
        }
        if (round == 0) {
            std::printf("saved\n");
            std::fflush(stdout);
        }
    }
}
