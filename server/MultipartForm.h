#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
// A multipart/form-data body, as an upload sends its file. Anything short of
// a whole body, from the first boundary to the closing one, is refused: a
// file cut off in transit must never be stored as if it were complete.
namespace MultipartForm {
struct Part
{
    QByteArray name;     // the form field's name
    QByteArray fileName; // empty when the part is not a file
    QByteArray content;
};

struct Result
{
    QList<Part> parts;
    QString error; // empty when the body is whole
    bool ok() const { return error.isEmpty(); }
};

// The boundary parameter of a "multipart/form-data" Content-Type.
std::optional<QByteArray> boundaryOf(const QByteArray &contentType);
Result parse(const QByteArray &body, const QByteArray &boundary);
} // namespace MultipartForm
