#pragma once

#include <QByteArray>
#include <QString>

// What each fuzz target does with one input. The fuzzers call these, and so
// does the test that replays every input they ever tripped over, so a
// reproducer runs through exactly the code that found it.
//
// Each returns "" when the input was handled as it must be, else what went
// wrong: something read back differently from what was written, a layout
// that does not hold whole pages, a chart whose markup a name changed. A
// crash, a leak or a hang needs no text: the sanitizers and the fuzzer's own
// limits report those.
namespace FuzzEntries {
// The shape guard, the property-list reader, the parameter-order file and
// the layout on raw bytes.
QString plistReader(const QByteArray &data);

// The pick of a plug-in whose parameter-order file holds `data`, in
// `folder`: the stamp with its atomic write, the read, the layout. A second
// pick must leave the stamped file alone.
QString pick(const QByteArray &data, const QString &folder);

// A save of a mapping over a file, then a recall of each backup, in
// `folder`. The input is a flags byte, the file's bytes, SaveRecallSeparator,
// then the mapping's entries, one a line. What a save reports as written must
// read back as the mapping saved, and a recall must bring back the file it
// names byte for byte.
inline constexpr char SaveRecallSeparator[] = "\n--mapping--\n";
QString saveRecall(const QByteArray &data, const QString &folder);

// The chart of a mapping built from hostile names. The input is a flags
// byte, then lines: the plug-in's name, the file's location, the entries.
// No name may change the chart's markup.
QString chart(const QByteArray &data);

// A listing reply from the cloud, as bytes off the wire, into library
// entries and the table that shows them.
QString listing(const QByteArray &data);

// Flags of the first byte of the save/recall and chart inputs.
enum Flag : unsigned char {
    InstrumentMode = 0x01, // lay the mapping out in instrument mode
    Utf16Names = 0x02,     // the names are raw UTF-16, lone surrogates and all
    SecondSave = 0x04,     // save/recall: save the mapping twice
};
} // namespace FuzzEntries
