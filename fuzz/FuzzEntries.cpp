/*
 * Runs each fuzz input through the code it targets and checks the result. The targets are the
 * property-list reader and layout on raw bytes, the stamp of a parameter-order file followed by a
 * second stamp, a save followed by a recall of each backup, a chart built from hostile names, and
 * a cloud listing reply. Private helpers decode names, put the input into a freshly emptied
 * scratch folder, read files back, and compare layouts and mappings. Each entry point returns the
 * first broken rule as text, quoting at most 60 characters of any text involved, or "" when every
 * check held.
 */
#include "fuzz/FuzzEntries.h"

#include "cloud/CloudRequests.h"
#include "cloud/LibraryListModel.h"
#include "model/ChartText.h"
#include "model/ControllerLayout.h"
#include "model/LibraryEntry.h"
#include "model/MappingReader.h"
#include "model/MappingStore.h"
#include "model/ParameterOrderFile.h"
#include "model/PlistKeys.h"
#include "model/PlistShapeGuard.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace FuzzEntries {

namespace {
// The name the parsers get for the input in their messages, since these bytes come from no file on
// disk.
const QString InputName = QStringLiteral("the fuzzed file");

// Names as the flags say: UTF-8 (what a file or a peer sends), or raw UTF-16
// so that text no decoder would make, lone surrogates included, reaches the
// code too.
QString decodedText(const QByteArray &bytes, bool utf16)
{
    if (!utf16)
        return QString::fromUtf8(bytes);
    // An odd byte count drops the last byte: 5 bytes make 2 QChars.
    QString text(bytes.size() / 2, Qt::Uninitialized);
    // Copies the bytes as they stand, in the machine's byte order, so no surrogate is checked or
    // repaired on the way in.
    std::memcpy(text.data(), bytes.constData(), size_t(text.size()) * sizeof(QChar));
    return text;
}

QStringList lines(const QString &text)
{
    // Empty text gives no lines rather than one empty line: "" gives [], while "a\n" still gives
    // ["a", ""].
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

PluginMode modeOf(unsigned char flags)
{
    // Any flags byte without the InstrumentMode bit lays the mapping out as an insert effect.
    return flags & InstrumentMode ? PluginMode::Instrument : PluginMode::InsertEffect;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty bytes, so a missing backup compares equal only
    // to an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An empty folder holding only a file with `bytes`; "" or what went wrong.
QString freshFile(const QString &folder, const QString &path, const QByteArray &bytes)
{
    QDir dir(folder);
    // removeRecursively also returns true when the folder does not exist yet, so the first input
    // of a run gets through here.
    if (!dir.removeRecursively() || !QDir().mkpath(folder))
        return QStringLiteral("cannot empty the scratch folder %1").arg(folder);
    QFile file(path);
    // A short write counts as a failure, so no check ever runs on a truncated copy of the input.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QStringLiteral("cannot write %1").arg(path);
    return {};
}

QString quoted(const QString &text)
{
    // Keeps the message on one readable line: at most 60 characters, with each NUL spelled out as
    // \0. A 70-character text shows its first 60 and ends with ...".
    QString shown = text.left(60);
    shown.replace(QChar(u'\0'), QLatin1String("\\0"));
    return QLatin1Char('"') + shown +
           (text.size() > 60 ? QLatin1String("...\"") : QLatin1String("\""));
}

// A layout holds whole pages, each slot where its index puts it, and the
// panel's sections show every slot exactly once.
QString layoutProblem(const MappingReader::Layout &layout)
{
    using namespace ControllerLayout;
    // The reader's parameter list must open with an empty entry ahead of any real name.
    if (layout.parameters.isEmpty() || !layout.parameters.first().isEmpty())
        return QStringLiteral("the parameter list does not begin with the blank entry");
    const Mapping &mapping = layout.mapping;
    // A page count below 1 cannot hold a slot, so it is refused before slotCount sees it.
    if (mapping.pageCount < 1)
        return QStringLiteral("a layout of %1 pages").arg(mapping.pageCount);
    const qsizetype slotTotal = mapping.slotList.size();
    // slotCount gives how many slots that mode's pages hold; any other size means a partial or
    // extra page.
    if (slotTotal != slotCount(mapping.mode, mapping.pageCount))
        return QStringLiteral("%1 slots on %2 pages").arg(slotTotal).arg(mapping.pageCount);
    for (qsizetype i = 0; i < slotTotal; ++i) {
        const ParameterEntry &slot = mapping.slotList[i];
        // Each slot must carry its own index as its control number, and the page that pageOfSlot
        // gives for that index in this mode.
        if (slot.vexlanControlNo != i || slot.vexlanPage != pageOfSlot(mapping.mode, int(i)))
            return QStringLiteral("slot %1 says it is slot %2 of page %3")
                .arg(i)
                .arg(slot.vexlanControlNo)
                .arg(slot.vexlanPage);
    }
    // One counter per slot. The post-increment in the test below makes a slot shown a second time
    // fail on that second visit.
    std::vector<unsigned char> shown(size_t(slotTotal), 0);
    for (const Section &section : sections(mapping.mode, mapping.pageCount)) {
        for (int slot = section.firstSlot; slot <= section.lastSlot; ++slot) {
            // The bounds are tested first, so a section reaching past the slots never indexes
            // shown.
            if (slot < 0 || slot >= slotTotal || shown[size_t(slot)]++)
                return QStringLiteral("page %1 shows slot %2 out of place")
                    .arg(section.page)
                    .arg(slot);
        }
    }
    // A slot that no section covers is as wrong as one covered twice.
    for (qsizetype i = 0; i < slotTotal; ++i) {
        if (!shown[size_t(i)])
            return QStringLiteral("no section shows slot %1").arg(i);
    }
    return {};
}

QString layoutsProblem(const PlistNode &root)
{
    // Builds the layout with no mode given and with each mode given in turn, so the tree yields
    // whole pages whichever kind of plug-in reads it.
    for (const std::optional<PluginMode> mode :
         {std::optional<PluginMode>(), std::optional(PluginMode::Instrument),
          std::optional(PluginMode::InsertEffect)}) {
        const QString problem = layoutProblem(MappingReader::fromRoot(root, mode));
        if (!problem.isEmpty())
            return problem;
    }
    return {};
}

// The entries a mapping's save writes, as they come back from a file: a
// file holds UTF-8, so text that is not valid UTF-16 comes back as its UTF-8
// rendering.
QStringList asStoredInAFile(const QStringList &entries)
{
    QStringList stored;
    stored.reserve(entries.size());
    // The round trip through UTF-8 makes text that is not valid UTF-16 come back as whatever
    // fromUtf8 gives for its encoding, as a saved file would.
    for (const QString &entry : entries)
        stored.append(QString::fromUtf8(entry.toUtf8()));
    return stored;
}

QString mappingDifference(const Mapping &expected, const Mapping &actual)
{
    // A mode mismatch is reported before any slot is compared.
    if (expected.mode != actual.mode)
        return QStringLiteral("the mode %1 reads back as %2")
            .arg(modeNumber(expected.mode))
            .arg(modeNumber(actual.mode));
    // Only the slots both mappings have are compared; the first pair that differs is quoted.
    const qsizetype common = qMin(expected.slotList.size(), actual.slotList.size());
    for (qsizetype i = 0; i < common; ++i) {
        const ParameterEntry &a = expected.slotList[i];
        const ParameterEntry &b = actual.slotList[i];
        if (a != b)
            return QStringLiteral("slot %1 (%2 %3) reads back as %4 %5")
                .arg(i)
                .arg(quoted(a.paramNum), quoted(a.parameter), quoted(b.paramNum),
                     quoted(b.parameter));
    }
    // Reached when every shared slot agrees, so the difference lies in the number of slots or
    // pages.
    return QStringLiteral("%1 slotTotal on %2 pages read back as %3 slotTotal on %4 pages")
        .arg(expected.slotList.size())
        .arg(expected.pageCount)
        .arg(actual.slotList.size())
        .arg(actual.pageCount);
}

// How deep arrays and dictionaries nest in a tree libplist built, and how
// many values it holds, walked without recursion: what the shape guard is
// there to bound. The walk stops once the count passes `valueLimit`.
struct TreeShape
{
    // Deepest array or dictionary level seen, with the root at level 1. A tree whose root is a
    // scalar stays at 0.
    int depth = 0;
    // Every node taken off the stack, containers and leaves alike; dictionary keys are not
    // counted.
    quint64 values = 0;
};

TreeShape shapeOf(plist_t root, quint64 valueLimit)
{
    TreeShape shape;
    // An explicit stack of node and level replaces recursion, so a deeply nested tree cannot
    // exhaust the call stack.
    std::vector<std::pair<plist_t, int>> open{{root, 1}};
    // The walk stops once values passes valueLimit, leaving it at valueLimit + 1, which the caller
    // reads as too many.
    while (!open.empty() && shape.values <= valueLimit) {
        const auto [node, depth] = open.back();
        open.pop_back();
        ++shape.values;
        const plist_type type = plist_get_node_type(node);
        if (type != PLIST_ARRAY && type != PLIST_DICT)
            continue;
        shape.depth = std::max(shape.depth, depth);
        plist_t child = nullptr;
        if (type == PLIST_ARRAY) {
            plist_array_iter iter = nullptr;
            plist_array_new_iter(node, &iter);
            for (plist_array_next_item(node, iter, &child); child;
                 plist_array_next_item(node, iter, &child))
                open.emplace_back(child, depth + 1);
            std::free(iter);
        } else {
            plist_dict_iter iter = nullptr;
            plist_dict_new_iter(node, &iter);
            char *key = nullptr;
            for (plist_dict_next_item(node, iter, &key, &child); child;
                 plist_dict_next_item(node, iter, &key, &child)) {
                // Each key the iterator hands out is freed at once. Resetting it to null keeps the
                // free after the loop from freeing the same key again.
                std::free(key);
                key = nullptr;
                open.emplace_back(child, depth + 1);
            }
            std::free(key);
            std::free(iter);
        }
    }
    return shape;
}

// The tags of an HTML text, in order: what is left once the text between
// them is taken out.
QStringList tagsOf(const QString &html)
{
    QStringList tags;
    qsizetype at = 0;
    // Each '<' up to the next '>' is one tag: "a<b>c</b>" gives "<b>" and "</b>". An unclosed '<'
    // takes the rest of the text as its last tag.
    while ((at = html.indexOf(QLatin1Char('<'), at)) >= 0) {
        const qsizetype close = html.indexOf(QLatin1Char('>'), at);
        if (close < 0) {
            tags.append(html.mid(at));
            break;
        }
        tags.append(html.mid(at, close - at + 1));
        at = close + 1;
    }
    return tags;
}
} // namespace

QString plistReader(const QByteArray &data)
{
    // The verdicts are discarded; both guards run so that any crash, leak or hang inside them
    // shows.
    PlistShapeGuard::xmlAcceptable(data);
    PlistShapeGuard::binaryAcceptable(data);
    const ParameterOrderFile::ReadResult file = ParameterOrderFile::parse(data, InputName);
    // An input the parser refuses still has its layout checked, built from an empty tree.
    if (!file.ok())
        return layoutProblem(MappingReader::fromRoot(PlistNode(), std::nullopt));
    // The guard measures the bytes; the tree libplist made from them is what
    // must stay shallow and small (with a level and a count of slack for
    // how each side counts the root and the keys).
    const quint64 valueLimit = 2 * PlistShapeGuard::MaxNodes + 2;
    // The walk never goes far past the limit, so a huge tree costs at most valueLimit + 1 visits.
    const TreeShape shape = shapeOf(file.root.get(), valueLimit);
    // Allows one level over MaxDepth, because shapeOf counts the root as level 1.
    if (shape.depth > PlistShapeGuard::MaxDepth + 1)
        return QStringLiteral("the shape guard let through a tree %1 levels deep").arg(shape.depth);
    if (shape.values > valueLimit)
        return QStringLiteral("the shape guard let through a tree of more than %1 values")
            .arg(valueLimit);
    // Run on the parsed tree only for its own sake, before the layouts are checked.
    MappingReader::modeElement(file.root);
    return layoutsProblem(file.root);
}

QString pick(const QByteArray &data, const QString &folder)
{
    // The input goes under the file name the program looks for, in a folder emptied first.
    const QString path = QDir(folder).filePath(QLatin1String(PlistFiles::ParameterOrderFileName));
    if (const QString problem = freshFile(folder, path, data); !problem.isEmpty())
        return problem;

    // The stamp reports the tree it worked on, the distinct entries and order it ended with, and
    // whether it wrote the file.
    const ParameterOrderFile::StampResult stamp = ParameterOrderFile::stampDistinctEntries(path);
    // With a tree from the stamp, the layout comes from the stamp's own lists, as the editor goes
    // on with them. Without one, the file is read from disk again.
    const MappingReader::Layout layout =
        stamp.root ? MappingReader::fromLists(MappingReader::modeElement(stamp.root), stamp.unique,
                                              stamp.order, std::nullopt)
                   : MappingReader::read(path, std::nullopt);
    if (const QString problem = layoutProblem(layout); !problem.isEmpty())
        return problem;

    const QByteArray after = readFile(path);
    // A stamp that wrote nothing must leave the file's bytes exactly as they came in.
    if (!stamp.written) {
        if (after != data)
            return QStringLiteral("a pick that wrote nothing changed the file");
        return {};
    }
    // What the stamp wrote must read back as what the editor went on with.
    const ParameterOrderFile::ReadResult stamped = ParameterOrderFile::read(path);
    if (!stamped.ok())
        return QStringLiteral("the stamped file cannot be read back: %1").arg(stamped.error);
    const QStringList unique =
        ParameterOrderFile::stringList(stamped.root, PlistKeys::VexlanCSUnique)
            .value_or(QStringList());
    // The distinct entries read back must equal the list the stamp reported; the message quotes
    // entry 1 of what came back.
    if (unique != stamp.unique)
        return QStringLiteral("the stamp wrote %1 distinct entries, %2 read back (first %3)")
            .arg(stamp.unique.size())
            .arg(unique.size())
            .arg(quoted(unique.value(1)));
    const QStringList order =
        ParameterOrderFile::stringList(stamped.root, PlistKeys::ControlSurfaceParameterOrder)
            .value_or(QStringList());
    if (order != stamp.order)
        return QStringLiteral("the stamp changed the order list");
    // The input is parsed again so that its mode can be compared with the mode in the stamped
    // tree.
    const ParameterOrderFile::ReadResult original = ParameterOrderFile::parse(data, InputName);
    if (MappingReader::modeElement(original.root) != MappingReader::modeElement(stamped.root))
        return QStringLiteral("the stamp changed the mode");
    if (const QString problem = layoutsProblem(stamped.root); !problem.isEmpty())
        return problem;

    // A file is stamped once: the next pick leaves it as it is.
    const ParameterOrderFile::StampResult again = ParameterOrderFile::stampDistinctEntries(path);
    // The second stamp must report no write and leave the bytes the first stamp produced
    // unchanged.
    if (again.written || readFile(path) != after)
        return QStringLiteral("a second pick wrote the stamped file again");
    if (again.unique != stamp.unique)
        return QStringLiteral("a second pick read other distinct entries");
    return {};
}

QString saveRecall(const QByteArray &data, const QString &folder)
{
    // An empty input has no flags byte and is accepted as it is.
    if (data.isEmpty())
        return {};
    const auto flags = static_cast<unsigned char>(data.front());
    const QByteArray rest = data.mid(1);
    // Without the separator, every byte after the flags byte is file content and the mapping gets
    // no entries.
    const qsizetype separator = rest.indexOf(SaveRecallSeparator);
    const QByteArray fileBytes = separator < 0 ? rest : rest.left(separator);
    // For example, a flags byte, "abc", the separator, then "x\ny" gives the file "abc" and the
    // entries "x" and "y".
    const QByteArray entryBytes =
        separator < 0 ? QByteArray()
                      : rest.mid(separator + qsizetype(std::strlen(SaveRecallSeparator)));
    const Mapping mapping = MappingReader::slotsFromOrder(
        lines(decodedText(entryBytes, flags & Utf16Names)), modeOf(flags));
    // The mapping a correct save should read back: its entries passed through UTF-8 as a file
    // stores them, then laid out again in the same mode.
    const Mapping expected = MappingReader::slotsFromOrder(
        asStoredInAFile(MappingStore::entriesFor(mapping.slotList)), mapping.mode);

    const QString live = QDir(folder).filePath(QLatin1String(PlistFiles::ParameterOrderFileName));
    if (const QString problem = freshFile(folder, live, fileBytes); !problem.isEmpty())
        return problem;
    const QString original = MappingStore::backupPath(live, MappingStore::Backup::Original);
    const QString previous = MappingStore::backupPath(live, MappingStore::Backup::Previous);

    // Tracks the live file's bytes as each save finds them; after a successful save it moves on to
    // that save's output.
    QByteArray before = fileBytes;
    // SecondSave makes two saves. The second finds the first one's output, so the previous backup
    // must move on while the original backup stays as first found.
    for (int save = 0; save < (flags & SecondSave ? 2 : 1); ++save) {
        const MappingStore::Result saved = MappingStore::save(live, mapping);
        const QByteArray now = readFile(live);
        // A save that fails is accepted as long as it left the live file untouched, and the run
        // ends there with nothing to recall.
        if (!saved.ok()) {
            if (now != before)
                return QStringLiteral("a save that failed (%1) changed the file").arg(saved.error);
            return {};
        }
        // The previous backup must hold exactly what this save overwrote; the original backup must
        // hold the input's file bytes.
        if (readFile(previous) != before)
            return QStringLiteral("the previous backup is not the file as the save found it");
        if (readFile(original) != fileBytes)
            return QStringLiteral("the original backup is not the file as first found");
        const MappingReader::Layout layout = MappingReader::read(live, std::nullopt);
        if (!layout.error.isEmpty())
            return QStringLiteral("a saved file cannot be read back: %1").arg(layout.error);
        // The whole mapping is compared; mappingDifference names the first part that differs.
        if (layout.mapping != expected)
            return QStringLiteral("a save reported success, but %1")
                .arg(mappingDifference(expected, layout.mapping));
        before = now;
    }

    for (const MappingStore::Backup backup :
         {MappingStore::Backup::Previous, MappingStore::Backup::Original}) {
        // The backup's bytes are read before the recall, so the check compares against what the
        // backup held, not what the recall left behind.
        const QByteArray kept = readFile(MappingStore::backupPath(live, backup));
        const MappingStore::Result recalled = MappingStore::recall(live, backup);
        if (!recalled.ok())
            return QStringLiteral("the %1 backup a save made cannot be recalled: %2")
                .arg(MappingStore::suffix(backup), recalled.error);
        if (readFile(live) != kept)
            return QStringLiteral("recalling the %1 backup did not bring it back byte for byte")
                .arg(MappingStore::suffix(backup));
    }
    return {};
}

QString chart(const QByteArray &data)
{
    // An empty input has no flags byte and is accepted.
    if (data.isEmpty())
        return {};
    const auto flags = static_cast<unsigned char>(data.front());
    // Lines after the flags byte: the plug-in name, the location, then one entry per line. Missing
    // lines read as empty text.
    const QStringList fields = lines(decodedText(data.mid(1), flags & Utf16Names));
    const QString plugin = fields.value(0);
    const QString location = fields.value(1);
    const Mapping mapping = MappingReader::slotsFromOrder(fields.mid(2), modeOf(flags));

    const QString html = ChartText::build(mapping, plugin, location);
    const QByteArray ascii = ChartText::toAscii(html);
    // The output of toAscii must be 7-bit only; the first byte at 0x80 or above is reported.
    for (const char c : ascii) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return QStringLiteral("the ASCII chart holds the byte %1")
                .arg(int(static_cast<unsigned char>(c)));
    }
    // The same chart with bland names: the markup must not change.
    Mapping bland = mapping;
    // Every name becomes "x", and the plug-in and location become short literals, so any
    // difference in the tags comes from the names themselves.
    for (ParameterEntry &slot : bland.slotList)
        slot.parameter = QStringLiteral("x");
    const QStringList tags = tagsOf(html);
    const QStringList blandTags =
        tagsOf(ChartText::build(bland, QStringLiteral("p"), QStringLiteral("l")));
    if (tags != blandTags) {
        // Finds the first tag that differs, or the end of the shorter list, where value() gives
        // empty text.
        qsizetype i = 0;
        while (i < tags.size() && i < blandTags.size() && tags[i] == blandTags[i])
            ++i;
        return QStringLiteral("a name changed the chart's markup: %1 where %2 belongs")
            .arg(quoted(tags.value(i)), quoted(blandTags.value(i)));
    }
    return {};
}

QString listing(const QByteArray &data)
{
    // The reply bytes go through the same decoding a reply off the wire would, whatever they hold.
    const QVector<LibraryEntry> entries =
        LibraryEntry::fromListingReply(CloudRequests::replyText(data));
    LibraryListModel model;
    model.setEntries(entries);
    // Asks every cell for its display text, so the model's formatting runs on each entry; the
    // values themselves are discarded.
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int column = 0; column < model.columnCount(); ++column)
            model.data(model.index(row, column), Qt::DisplayRole);
    }
    // A file's location is a path below the cloud: it never sends the
    // download anywhere else.
    const QString base = QLatin1String(CloudRequests::DefaultBaseUrl);
    const QUrl baseUrl(base);
    for (const LibraryEntry &entry : entries) {
        const QUrl url = CloudRequests::downloadUrl(base, entry.fileLocation);
        // A location that makes no valid URL is not checked. Any valid one must keep the base's
        // scheme, host and port.
        if (url.isValid() && (url.scheme() != baseUrl.scheme() || url.host() != baseUrl.host() ||
                              url.port() != baseUrl.port()))
            return QStringLiteral("the file location %1 sends the download to %2")
                .arg(quoted(entry.fileLocation), url.toString());
    }
    return {};
}

} // namespace FuzzEntries
