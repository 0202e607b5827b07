#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <utility>

// Lays out a binary property list object by object, as hostile files are
// laid out: texts that hold a NUL, dictionaries that hold a key twice, many
// objects that share one body. References and offsets are four bytes wide.
class BinaryPlistBuilder
{
public:
    // An ASCII text (one byte per character, any byte allowed).
    int ascii(const QByteArray &text)
    {
        const int object = begin();
        appendHead(m_body, 0x50, text.size());
        m_body.append(text);
        return object;
    }
    // A UTF-16 text, written unit by unit: a NUL stays a NUL.
    int utf16(const QString &text)
    {
        const int object = begin();
        appendHead(m_body, 0x60, text.size());
        for (const QChar c : text)
            m_body.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
        return object;
    }
    int array(const QVector<int> &elements)
    {
        const int object = begin();
        appendHead(m_body, 0xA0, elements.size());
        for (const int element : elements)
            appendBigEndian(m_body, quint32(element), 4);
        return object;
    }
    int dictionary(const QVector<std::pair<int, int>> &pairs)
    {
        const int object = begin();
        appendHead(m_body, 0xD0, pairs.size());
        for (const auto &pair : pairs)
            appendBigEndian(m_body, quint32(pair.first), 4);
        for (const auto &pair : pairs)
            appendBigEndian(m_body, quint32(pair.second), 4);
        return object;
    }
    // A dictionary of ASCII keys to the given objects.
    int dictionary(const QVector<std::pair<QByteArray, int>> &entries)
    {
        QVector<std::pair<int, int>> pairs;
        for (const auto &entry : entries)
            pairs.append({ascii(entry.first), entry.second});
        return dictionary(pairs);
    }
    // An array of ASCII texts.
    int texts(const QList<QByteArray> &items)
    {
        QVector<int> elements;
        elements.reserve(items.size());
        for (const QByteArray &item : items)
            elements.append(ascii(item));
        return array(elements);
    }
    // Another object whose offset is `object`'s: both share one body.
    int sharing(int object)
    {
        m_offsets.append(m_offsets[object]);
        return int(m_offsets.size()) - 1;
    }
    // The reference an object is written with, for objects added later.
    int nextObject() const { return int(m_offsets.size()); }

    QByteArray bytes(int top) const
    {
        QByteArray out = m_body;
        const quint32 table = quint32(out.size());
        for (const quint32 offset : m_offsets)
            appendBigEndian(out, offset, 4);
        out.append(QByteArray(6, '\0'));
        out.append(char(4)).append(char(4));
        appendBigEndian(out, quint64(m_offsets.size()), 8);
        appendBigEndian(out, quint64(top), 8);
        appendBigEndian(out, table, 8);
        return out;
    }

private:
    static void appendBigEndian(QByteArray &out, quint64 value, int size)
    {
        char bytes[8] = {};
        for (int i = 0; i < size; ++i)
            bytes[i] = char((value >> (8 * (size - 1 - i))) & 0xFF);
        out.append(bytes, size);
    }
    // The marker byte with the object's length, inline or as an integer after it.
    static void appendHead(QByteArray &out, unsigned marker, qsizetype length)
    {
        if (length < 15) {
            out.append(char(marker | unsigned(length)));
        } else {
            out.append(char(marker | 0x0F)).append(char(0x12));
            appendBigEndian(out, quint64(length), 4);
        }
    }
    int begin()
    {
        m_offsets.append(quint32(m_body.size()));
        return int(m_offsets.size()) - 1;
    }

    QByteArray m_body = "bplist00";
    QVector<quint32> m_offsets;
};
