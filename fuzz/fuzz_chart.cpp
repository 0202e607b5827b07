/*
 * Hands each input to the chart checks and aborts on any reported problem, so the input is kept.
 */
#include "fuzz/FuzzEntries.h"
#include "fuzz/FuzzProcess.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzProcess::setUp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzProcess::failOn(FuzzEntries::chart(FuzzProcess::bytesOf(data, size)));
    return 0;
}
