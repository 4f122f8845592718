#include "screens/itemchooser.h"

#include "layout/layoutmodel.h"
#include "platform/context.h"
#include "render/controls.h"

#include <exception>

namespace qm::screens {

ItemChooserState &itemChooser()
{
    return ctx().get<ItemChooserState>();
}

ItemEditorEntry &ItemEditor_Entry(ItemEditor e)
{
    return itemChooser().editors.at(size_t(e));
}

namespace {

// The rows from "02" to "17" that opening and closing share.
ItemEditor sharedRow(const QString &kind)
{
    if (kind == u"02" || kind == u"03")
        return ItemEditor::Rtf;
    if (kind == u"04")
        return ItemEditor::Font;
    if (kind == u"05")
        return ItemEditor::Word;
    if (kind == u"06")
        return ItemEditor::Excel;
    if (kind == u"07" || kind == u"08" || kind == u"09")
        return ItemEditor::Avi;
    if (kind == u"10")
        return ItemEditor::Time;
    if (kind == u"12")
        return ItemEditor::Capture;
    if (kind == u"13")
        return ItemEditor::IEWeb;
    if (kind == u"14")
        return ItemEditor::Table;
    if (kind == u"15")
        return ItemEditor::Point;
    if (kind == u"16")
        return ItemEditor::Access;
    if (kind == u"17")
        return ItemEditor::Order;
    return ItemEditor::None;
}

// The entry of an editor when it exists, else null.
ItemEditorEntry *existing(ItemEditor e)
{
    if (e == ItemEditor::None)
        return nullptr;
    ItemEditorEntry &en = ItemEditor_Entry(e);
    return en.exists() ? &en : nullptr;
}

int32_t roundedTwips(double v)
{
    const double r = roundHalfEven(v);
    if (!(r > -2147483648.0))
        return INT32_MIN;
    if (r > 2147483647.0)
        return INT32_MAX;
    return int32_t(r);
}

} // namespace

ItemEditor ItemEditor_Opening(const QString &kind)
{
    if (kind == u"01" || kind.isEmpty() || kind == u" " || kind == u"  " || kind == u"18")
        return ItemEditor::Font;
    if (kind == u"19")
        return ItemEditor::Table;
    return sharedRow(kind);
}

ItemEditor ItemEditor_Closing(const QString &kindShown)
{
    // The editor that the kind opened is the one to close ("19" opens the
    // table editor, so it closes that one: never two editors open at once).
    if (kindShown == u"11")
        return ItemEditor::None;
    const ItemEditor e = ItemEditor_Opening(kindShown);
    return e == ItemEditor::None ? ItemEditor::Font : e;
}

void Win_Opt_Tools(int16_t mode, ChooserPlace place)
{
    ItemChooserState &ch = itemChooser();
    try {
        LayoutState &lay = layout();
        renderState().Cur_OptTab = 2;

        // The current item's kind; empty when the current window has no item.
        const int16_t s = lay.Cur_Screen, p = lay.Cur_Page, w = lay.Cur_Win, f = lay.Cur_File;
        bool hasItem = false;
        QString kind;
        if (s >= 0 && s < ScreenSlots && p >= 0 && p < PageSlots && w >= 0 && w < WinSlots &&
            lay.hasScreen(s)) {
            const LayoutState &cl = lay;
            hasItem = cl.Win_FileCount(w, p, s) > 0;
            if (hasItem && f >= 0 && f < ItemsPerWin) {
                kind = cl.Page_Rec(p, s).FileInfo(itemSlot(f, w)).left(2);
                if (kind.trimmed().isEmpty())
                    kind = QStringLiteral("01");
            } else if (hasItem) {
                kind = QStringLiteral("01");
            }
        }
        lay.Cur_FileKind = kind;

        // Close the editor of another kind, keeping its place.
        if (!place.kindShown.isEmpty() && (place.kindShown != kind || mode == 0)) {
            // Only an editor on show hands over its place: a hidden one (the
            // text editor behind a chart or an unknown kind) keeps an old
            // place that would replace the remembered one.
            ItemEditorEntry *old = existing(ItemEditor_Closing(place.kindShown));
            if (old && (!old->visible || old->visible())) {
                if (old->position) {
                    const QPointF at = old->position();
                    place.dialogLeft = roundedTwips(at.x());
                    place.dialogTop = roundedTwips(at.y());
                }
                if (old->hide)
                    old->hide();
            }
        }
        if (!hasItem || mode == 0) {
            place.kindShown.clear();
            return;
        }

        // Open the editor of the current kind.
        ItemEditorEntry *ed = existing(ItemEditor_Opening(kind));
        if (kind != place.kindShown) {
            place.kindShown = kind;
            if (!ed)
                return;
            if (ed->move)
                ed->move(place.dialogLeft, place.dialogTop);
            ed->show();
            ch.Opt_DialogWin = -1;
            ch.Opt_DialogFile = -1;
        }
        if (!ed)
            return;
        ed->show();
        if (w == ch.Opt_DialogWin && f == ch.Opt_DialogFile)
            return;
        ch.Opt_DialogWin = w;
        ch.Opt_DialogFile = f;
        if (ed->LIST_UpDn)
            ed->LIST_UpDn();
        if (ed->raise)
            ed->raise();
    } catch (const std::exception &e) {
        if (ch.Error_Box)
            ch.Error_Box(QString::fromLocal8Bit(e.what()));
    }
}

void ItemEditor_OpenAdded(const QString &kind, int16_t step, const QString &text, int16_t fontSize,
                          int32_t colour, ChooserPlace place)
{
    ItemChooserState &ch = itemChooser();
    try {
        ItemEditorEntry *ed = existing(ItemEditor_Opening(kind));
        if (!ed)
            return;
        const LayoutState &lay = layout();
        ed->show();
        place.kindShown = kind;
        ch.Opt_DialogWin = lay.Cur_Win;
        ch.Opt_DialogFile = lay.Cur_File;
        if (ed->LIST_UpDn)
            ed->LIST_UpDn();
        if (ed->added)
            ed->added(step, text, fontSize, colour);
    } catch (const std::exception &e) {
        if (ch.Error_Box)
            ch.Error_Box(QString::fromLocal8Bit(e.what()));
    }
}

} // namespace qm::screens
