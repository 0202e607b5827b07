/*
 * Runs each input through the save and recall checks in a plugin folder inside this process's
 * scratch folder, aborting on any reported problem.
 */
#include "fuzz/FuzzEntries.h"
#include "fuzz/FuzzProcess.h"

namespace {
QString folder;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzProcess::setUp(argc, argv);
    folder = FuzzProcess::scratchFolder() + QStringLiteral("/plugin");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzProcess::failOn(FuzzEntries::saveRecall(FuzzProcess::bytesOf(data, size), folder));
    return 0;
}
