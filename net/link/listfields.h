#pragma once
// Comma-separated record fields of the network programs' text files (the
// list file and the receiver's configuration): fields separated by a comma
// or a line end, blanks before a field skipped, a quoted field running to
// the next double quote. Errors are kept with their offset; after one every
// read fails. Internal to the link room.

#include "services/fieldreader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>

namespace qm::net::detail {

// The records as the link room reads them: texts as stored (no quote
// escape undone), whole numbers only, a Ctrl-Z at the end taken as blank.
class FieldReader : public qm::FieldReader {
public:
    FieldReader(QByteArrayView bytes, qsizetype maxField)
        : qm::FieldReader(bytes, maxField, Options{false, false, true})
    {
    }
};
using qm::FieldWriter;

// Writes bytes as the whole file at path through a temporary file renamed
// over it, mode 0600; empty on success, else the failure's text.
QString saveOwnerOnly(const QString &path, const QByteArray &bytes);

// ANSI bytes to text and back (fast for ASCII).
inline QString fromBytes(const char *data, qsizetype size)
{
    return Field_FromBytes(data, size);
}
inline QByteArray toBytes(const QString &text)
{
    return Field_ToBytes(text);
}

} // namespace qm::net::detail
