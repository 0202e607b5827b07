// Saves two full-page mappings in turn into the file it is given until it is
// killed; prints one line once the first save is on disk.
#include "model/MappingStore.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2)
        return 2;
    Mapping alpha{PluginMode::Instrument, QVector<ParameterEntry>(37), 1};
    Mapping beta = alpha;
    for (int i = 0; i < 37; ++i) {
        alpha.slotList[i].paramNum = QStringLiteral("1");
        alpha.slotList[i].parameter = QStringLiteral("Alpha");
        beta.slotList[i].paramNum = QStringLiteral("2");
        beta.slotList[i].parameter = QStringLiteral("Beta");
    }
    for (long round = 0;; ++round) {
        const auto result = MappingStore::save(args[1], round % 2 ? beta : alpha);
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
