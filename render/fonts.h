#pragma once
// Windows font names, as layout documents carry them, mapped to the families
// installed here. Known Windows names go to pinned metric-compatible or CJK
// families first; any other name asks fontconfig; when nothing matches, a
// Latin name falls back to "Liberation Sans" and a Chinese one to
// "WenQuanYi Micro Hei". Results are kept per name in the module state.

#include <QFont>
#include <QHash>
#include <QString>
#include <QStringList>

namespace qm {

struct FontMapState {
    QHash<QString, QString> families; // lower-case Windows name -> installed family
};

// The installed family for a Windows font name (never empty).
QString fontFamilyFor(const QString &windowsName);

// A font for a Windows name and a size in points (96 pixels per inch, as the
// Windows screens draw), pixel-sized so that it is the same on every screen.
QFont makeFont(const QString &windowsName, double points, bool bold = false, bool italic = false,
               bool underline = false, bool strikeOut = false);

// The font names the item editors offer: the Windows names that documents
// carry and that map to pinned families here, then the installed families
// whose names have at most 20 characters (the width of a font name in the
// font block), each once, in that order.
QStringList Font_EditorNames();

// Pixel size of a point size at 96 pixels per inch (at least 1).
int fontPixelSize(double points);

} // namespace qm
