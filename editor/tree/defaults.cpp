/*
 * Builds the texts of a new item in two passes over one page record. Item_Compose lays down blank
 * base strings or takes over those of a previous item of the same kind; Item_KindValues then
 * overwrites single column ranges by kind. Item_Compose has to run first, because it replaces
 * FileInfo and FileMove whole and would wipe what the second pass wrote. Columns count from 1.
 */
#include "editor/tree/defaults.h"

#include "services/lang.h"

#include <cmath>

namespace qm::editor {

namespace {

QString text(int n)
{
    return QM_ProPlay_Lang_Text(n);
}

// The length of value decides how many columns are replaced, so a literal must have its field's
// full width: "1001" at 57 fills columns 57-60.
void put(QString &s, int col, const QString &value)
{
    setColumns(s, col, int(value.size()), value);
}
void put(QString &s, int col, const char *value)
{
    put(s, col, QString::fromLatin1(value));
}

bool isTableKind(int16_t kind)
{
    return kind == 14 || kind == 19;
}

// The drawing rectangle's place and size in window units, five digits each.
QString drawCells(const ItemDefaults &d)
{
    // A zero, negative, infinite or NaN zoom falls back to 1, which keeps the division below
    // finite. With zoom 1.25 a left edge of 150 becomes "00120".
    const double zoom = d.zoom > 0 && std::isfinite(d.zoom) ? d.zoom : 1.0;
    QString out;
    for (int v : {d.draw.left(), d.draw.top(), d.draw.width(), d.draw.height()})
        out += zeroPadded(qint64(roundHalfEven(double(v) / zoom)), 5);
    return out;
}

// Per-kind stay time and FileInfo values taken only when the kind changes.
void tableA(ItemTexts &it, int16_t kind)
{
    // Stays null for kinds without a stay time in this table, and FileMove 21-26 then keeps what
    // Item_Compose left there.
    const char *stay = nullptr;
    switch (kind) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 14:
    case 16:
    case 19:
        stay = "000003";
        break;
    case 5:
    case 6:
        stay = "000010";
        put(it.FileInfo, 4, "00FFFFFF");
        break;
    case 7:
    case 8:
    case 9:
        put(it.FileInfo, 55, "1000");
        break;
    case 10:
        stay = "000010";
        put(it.FileInfo, 80, QString(11, u' '));
        put(it.FileInfo, 92, "01");
        break;
    case 12:
        stay = "000030";
        put(it.FileInfo, 31, "1");
        break;
    case 13:
        stay = "000020";
        break;
    case 18:
        stay = "000001";
        break;
    default:
        break;
    }
    if (stay)
        put(it.FileMove, 21, stay);
}

// Per-kind values that every new item of the kind takes.
void tableB(ItemTexts &it, const ItemDefaults &d, const std::function<void()> &textFile)
{
    const QString zeros24(24, u'0');
    switch (d.kind) {
    case 1:
        it.FileText = text(1007);
        it.FilePath.clear();
        break;
    case 2:
    case 3:
        it.FilePath.clear();
        break;
    case 4:
        // Calling an empty std::function would throw, so a missing loader is skipped.
        if (textFile)
            textFile();
        break;
    case 5:
        put(it.FileInfo, 51, "1");
        put(it.FileInfo, 57, "1001");
        break;
    case 6:
        put(it.FileInfo, 35, "0103000001");
        put(it.FileInfo, 57, "1001");
        break;
    case 7:
    case 9:
        put(it.FileInfo, 31, zeros24);
        it.FileTitle = d.path;
        break;
    case 8:
        put(it.FileInfo, 31, zeros24);
        put(it.FileInfo, 59, "1");
        it.FileTitle = d.path;
        break;
    case 10:
        // Item_Compose turns an inherited "0001" in these columns into "0000"; kinds 10 and 12 get
        // it back here.
        put(it.FileMove, 1, "0001");
        break;
    case 12:
        put(it.FileMove, 1, "0001");
        it.FileTitle = d.path;
        break;
    case 13:
        put(it.FileInfo, 31, drawCells(d));
        put(it.FileInfo, 51, "11");
        it.FileTitle = d.path;
        break;
    case 14:
    case 19:
        // Written even when the kind is unchanged, so a stay time inherited from the previous item
        // does not survive for these kinds.
        put(it.FileMove, 21, "000003");
        break;
    case 15:
        put(it.FileMove, 21, "000100");
        put(it.FileInfo, 37, "11");
        it.FileTitle = d.path;
        break;
    case 16:
        it.FileText.clear();
        it.FileFont.clear();
        it.FilePath.clear();
        break;
    case 17:
        put(it.FileMove, 21, "000020");
        put(it.FileInfo, 31, drawCells(d));
        put(it.FileInfo, 51, "11");
        it.FileTitle = d.path;
        break;
    case 18:
        it.FileText = text(463);
        it.FilePath.clear();
        // The two trailing blanks matter: they clear columns 34-35, where the font block has put
        // "FF".
        put(it.FileFont, 28, QStringLiteral("FFFFFF  "));
        break;
    default:
        break;
    }
}

} // namespace

QString Item_PathText(int16_t kind)
{
    if (kind == 12)
        return text(973);
    if (kind == 13)
        return QStringLiteral("about:blank");
    return QString();
}

QString Item_KindText(int16_t kind)
{
    return zeroPadded(kind, 2);
}

// d.count includes the new item, so with a count of 3 only index 1 passes: 0 is excluded and 2
// lies past the old end. The -1 matches no valid kind, so Item_KindValues treats it as a changed
// kind.
int16_t Item_PreviousKind(const PageRecord &rec, const ItemDefaults &d)
{
    // Only an item the window held before the new one counts.
    if (d.previous < 1 || d.previous >= d.count - 1 || d.previous == d.item)
        return -1;
    return int16_t(textValue(columns(rec.FileInfo(itemSlot(d.previous, d.win)), 1, 2)));
}

bool Item_SameKind(const PageRecord &rec, const ItemDefaults &d)
{
    if (d.count < 2 || d.previous < 0 || d.previous >= d.count - 1 || d.previous == d.item)
        return false;
    return columns(rec.FileInfo(itemSlot(d.previous, d.win)), 1, 2) == Item_KindText(d.kind);
}

QString Item_FontBlock(const QString &fontName, int32_t winHeight, int width)
{
    QString f(width, u' ');
    put(f, 1, fixedWidth(fontName.left(20), 20));
    put(f, 21, winHeight >= 32 ? "023" : "012");
    put(f, 24, "0000");
    put(f, 28, "000000FF");
    put(f, 36, "00000001");
    put(f, 44, "022");
    put(f, 47, "00000000");
    return f;
}

void Item_Compose(PageRecord &rec, const ItemDefaults &d)
{
    const int slot = itemSlot(d.item, d.win);
    checkItem(slot);
    // Read the previous item before the new slot is written (it may be the same slot).
    const bool same = Item_SameKind(rec, d);
    // Held by value, so the writes through the slot reference below cannot alter it.
    const ItemTexts prev = same ? rec.peekItem(itemSlot(d.previous, d.win)) : ItemTexts();

    ItemTexts &it = rec.item(slot);
    it.FilePath = d.path;
    it.FileText.clear();
    it.FileTitle.clear();
    it.FilePic = d.kind == 3 ? d.pictures : QString();
    it.FileInfo = QString(d.widths[0], u' ');
    it.FileMove = QString(d.widths[1], u' ');
    put(it.FileInfo, 1, Item_KindText(d.kind) + QStringLiteral("0") + QStringLiteral("00000001"));
    put(it.FileMove, 13, "0010");
    it.FileFont = Item_FontBlock(d.fontName, d.winHeight, d.widths[2]);

    // Text, title, path and pictures are not inherited; only FileMove, FileInfo and, outside the
    // table kinds, FileFont are.
    if (same) {
        it.FileMove = prev.FileMove;
        if (columns(it.FileMove, 1, 4) == QStringLiteral("0001"))
            put(it.FileMove, 1, "0000");
        it.FileInfo = prev.FileInfo;
        if (!isTableKind(d.kind))
            it.FileFont = prev.FileFont;
    } else if (d.kind == 10) {
        put(it.FileInfo, 31, "1");
        put(it.FileInfo, 32, "000000FF");
        put(it.FileInfo, 40, "0000FFFF");
        put(it.FileInfo, 48, "0000FF00");
        put(it.FileInfo, 56, "00FFFFFF");
        put(it.FileInfo, 64, "0000FF00");
        put(it.FileInfo, 72, "00000001");
        put(it.FileFont, 21, "018");
        put(it.FileFont, 36, "00000001");
    }
    // Comes after both branches so that a copied FileMove does not carry over the previous item's
    // count.
    put(it.FileMove, 32, "00");
}

void Item_KindValues(PageRecord &rec, const ItemDefaults &d, const std::function<void()> &textFile)
{
    const int slot = itemSlot(d.item, d.win);
    checkItem(slot);
    // Index 0 counts as no previous kind here although Item_SameKind accepts it. A second text
    // item after one at index 0 inherits its FileMove, yet still gets stay time "000003" from
    // tableA.
    const bool kindChanged = Item_PreviousKind(rec, d) != d.kind;
    ItemTexts &it = rec.item(slot);
    const bool ownRow = d.kind >= 1 && d.kind <= 19;
    if (kindChanged) {
        if (d.winWidth >= 700 || d.winHeight >= 700) {
            put(it.FileMove, 13, "0000");
            put(it.FileMove, 27, "0050");
        }
        if (ownRow)
            tableA(it, d.kind);
    }
    // Runs after tableA and also for an unchanged kind, so its values replace inherited ones.
    if (ownRow)
        tableB(it, d, textFile);
}

} // namespace qm::editor
