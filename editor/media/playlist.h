#pragma once
// A media item's play list (FilePath): either a three-digit count followed by
// full paths split by character 1 (none before the first, none after the
// last), or one plain path without a count, or empty. The text counts as
// counted when its first three characters read as a number other than 0.
// Reading stops after the count, after the last path the text holds, or
// after the play-list limit, whichever comes first.

#include <QString>
#include <QStringList>

#include <cstdint>

namespace qm::editor::media {

struct PlayList_Entry {
    QString folder; // up to and with the last "\" or "/"; empty when there is none
    QString name;   // the rest
};

struct PlayList_Read {
    QList<PlayList_Entry> entries;
    int32_t count = 1; // the count read (1 for a plain path or an empty text)
};

// Splits an entry at its last "\" or "/".
PlayList_Entry PlayList_Split(const QString &entry);
// Reads a stored play list (at most `limit` entries).
PlayList_Read PlayList_Parse(const QString &text, int limit);
// The counted form of the given full paths (at most `limit` of them).
QString PlayList_Counted(const QStringList &paths, int limit);

} // namespace qm::editor::media
