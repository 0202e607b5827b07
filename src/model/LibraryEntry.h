#pragma once

#include <QJsonObject>
#include <QString>
#include <QVector>

// One mapping offered by the community library: one element of the listing
// the cloud sends for a plug-in. The whole object is kept, so members this
// program does not know travel on unchanged.
struct LibraryEntry
{
    static constexpr char PatchIdKey[] = "patchID";
    static constexpr char FileLocationKey[] = "fileLocation";
    static constexpr char UserCommentsKey[] = "userComments";

    QString patchID;      // a number's decimal digits, or the string as sent
    QString fileLocation; // below the cloud's base URL
    QString userComments;
    QJsonObject object; // the element as received

    // Reads one element; members that are missing or of another type read as "".
    static LibraryEntry fromJson(const QJsonObject &object);
    // The reply is a JSON array: one entry per element that is an object, in
    // order. Any other reply (an object, text that is not JSON, nothing)
    // offers no entries.
    static QVector<LibraryEntry> fromListingReply(const QString &replyText);
};
