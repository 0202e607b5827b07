#include "fuzz/FuzzProcess.h"
#include "fuzz/ServerRig.h"

namespace {
ServerRig *rig = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzProcess::setUp(argc, argv);
    // One database for the whole run: opening one per input would be most
    // of the work.
    rig = new ServerRig(FuzzProcess::scratchFolder());
    if (!rig->setUpError().isEmpty())
        FuzzProcess::failOn(QStringLiteral("cannot set up the server: %1").arg(rig->setUpError()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzProcess::failOn(rig->run(FuzzProcess::bytesOf(data, size)));
    return 0;
}
