#include "model/LibraryEntry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocale>

#include <cmath>

namespace {
// The server's patch IDs are database keys, sent as numbers or strings; a
// number is written back as the digits it was sent with.
QString idText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (!value.isDouble())
        return {};
    const double number = value.toDouble();
    // Whole numbers up to 2^53 are exact in a double: print them as integers.
    constexpr double ExactLimit = 9007199254740992.0;
    if (std::trunc(number) == number && std::fabs(number) <= ExactLimit)
        return QString::number(static_cast<qint64>(number));
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

QString text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}
} // namespace

LibraryEntry LibraryEntry::fromJson(const QJsonObject &object)
{
    LibraryEntry entry;
    entry.patchID = idText(object.value(QLatin1String(PatchIdKey)));
    entry.fileLocation = text(object, FileLocationKey);
    entry.userComments = text(object, UserCommentsKey);
    entry.object = object;
    return entry;
}

QVector<LibraryEntry> LibraryEntry::fromListingReply(const QString &replyText)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(replyText.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return {};
    QVector<LibraryEntry> entries;
    const QJsonArray elements = document.array();
    for (const QJsonValue &element : elements) {
        if (element.isObject())
            entries.append(fromJson(element.toObject()));
    }
    return entries;
}
