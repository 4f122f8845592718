/*
 * Builds the texts of one editor window from constant tables that pair a control, its index,
 * button and role with a text number. The window kind decides which tables are walked; each row is
 * looked up in the current language and appended to one flat list, and the sizes, marks,
 * separators and font targets are filled in beside it. Editor_Text then searches that list by the
 * same four keys. No result is kept between calls, so a caller with many lookups does better to
 * build the set once and search it.
 */
#include "editor/table/texts.h"

#include "editor/frame/sizes.h"
#include "services/lang.h"

namespace qm::editor::table {

namespace {

// One text to fetch, in the field order of ControlText. The same control may have several rows as
// long as index, button or role differs, as the colour buttons do with a caption and a tool tip
// each.
struct Row {
    const char *control;
    int16_t index;
    int16_t button;
    TextRole role;
    int32_t number;
};

// Short names that keep the tables below readable.
constexpr TextRole Cap = TextRole::Caption;
constexpr TextRole Tip = TextRole::ToolTip;

// Both windows: the first tool bar, the font and size boxes, the colour buttons.
constexpr Row kTop[] = {
    {"ToolbarOpt", -1, 1, Tip, 1401},  {"ToolbarOpt", -1, 2, Tip, 1402},  {"ToolbarOpt", -1, 3, Tip, 1403},
    {"ToolbarOpt", -1, 5, Tip, 707},   {"ToolbarOpt", -1, 6, Tip, 708},   {"ToolbarOpt", -1, 7, Tip, 709},
    {"ToolbarOpt", -1, 8, Tip, 710},   {"ToolbarOpt", -1, 9, Tip, 711},   {"ToolbarOpt", -1, 10, Tip, 712},
    {"ToolbarOpt", -1, 11, Tip, 722},  {"ToolbarOpt", -1, 12, Tip, 714},  {"ComboWordFont", -1, 0, Tip, 705},
    {"ComboWordSize", -1, 0, Tip, 706}, {"SSCmdWordColor", 1, 0, Cap, 715}, {"SSCmdWordColor", 1, 0, Tip, 716},
    {"SSCmdWordColor", 0, 0, Cap, 717}, {"SSCmdWordColor", 0, 0, Tip, 718},
};

// Buttons without a row, such as 1 and 3, get an empty text from the search.
constexpr Row kNextTable[] = {
    {"ToolbarNext", -1, 2, Tip, 1405}, {"ToolbarNext", -1, 4, Tip, 1406}, {"ToolbarNext", -1, 5, Tip, 1407},
    {"ToolbarNext", -1, 7, Tip, 1408}, {"ToolbarNext", -1, 8, Tip, 1409}, {"ToolbarNext", -1, 11, Tip, 189},
    {"ToolbarNext", -1, 12, Tip, 190},
};
// Not a subset of the table editor's bar: text 189 is on button 5 here but on button 11 there,
// where button 5 has 1407. The two tables cannot be merged.
constexpr Row kNextAccess[] = {
    {"ToolbarNext", -1, 2, Tip, 1405},
    {"ToolbarNext", -1, 5, Tip, 189},
    {"ToolbarNext", -1, 6, Tip, 190},
};

// Text 724 serves twice, as the label and as the tool tip of the box.
constexpr Row kName[] = {
    {"SspSum", -1, 0, Tip, 195},
    {"Label1", 1, 0, Cap, 724},
    {"TextWordFile", -1, 0, Tip, 724},
};

// The index is the tab's position, so a new tab in between shifts the rows after it.
constexpr Row kTabsTable[] = {
    {"SSTabTable", 0, 0, Cap, 1410},
    {"SSTabTable", 1, 0, Cap, 1411},
    {"SSTabTable", 2, 0, Cap, 1474},
    {"SSTabTable", 3, 0, Cap, 1655},
};
// One tab fewer than the table editor: text 1655 is tab 2 here and tab 3 there.
constexpr Row kTabsAccess[] = {
    {"SSTabTable", 0, 0, Cap, 1653},
    {"SSTabTable", 1, 0, Cap, 1654},
    {"SSTabTable", 2, 0, Cap, 1655},
};

// The property tab; the apply and clear buttons are the table editor's only.
constexpr Row kPropsHead[] = {
    {"LabelNum", 0, 0, Cap, 1412},
    {"LabelNum", 1, 0, Cap, 1413},
};
// A table of its own, so that it can be left out for the database editor and still come between
// kPropsHead and kProps.
constexpr Row kPropsOk[] = {
    {"SSCmdOk", 1, 0, Cap, 1414},
    {"SSCmdOk", 2, 0, Cap, 1415},
};
// CheckHead 0 and 1 share text 1418.
constexpr Row kProps[] = {
    {"CheckNum", 0, 0, Cap, 1454},  {"CheckNum", 1, 0, Cap, 1455},  {"CheckNum", 2, 0, Cap, 1456},
    {"ComboNum", 0, 0, Tip, 1457},  {"FrameTable", 0, 0, Cap, 1416}, {"FrameTable", 1, 0, Cap, 1417},
    {"CheckHead", 0, 0, Cap, 1418}, {"CheckHead", 1, 0, Cap, 1418}, {"LabelNum", 2, 0, Cap, 1419},
    {"CheckHead", 2, 0, Cap, 1420}, {"LabelNum", 3, 0, Cap, 1421},  {"CheckHead", 3, 0, Cap, 1422},
};

// The table editor's table-text tab.
constexpr Row kTextSource[] = {
    {"FrameWork", 0, 0, Cap, 1472}, {"CmdNo", 0, 0, Tip, 703}, {"CmdNo", 1, 0, Tip, 729},
    {"CmdNo", 2, 0, Tip, 714},      {"CmdNo", 3, 0, Tip, 531}, {"LabNo", 0, 0, Cap, 1475},
    {"LabNo", 1, 0, Cap, 1471},     {"LabNo", 2, 0, Cap, 1476}, {"LabNo", 3, 0, Cap, 1477},
    {"ListWork", -1, 0, Tip, 1478},
};

// The database tab, both windows (the table editor's FrameList caption comes
// with the item it loads).
constexpr Row kDbSource[] = {
    {"OptPlay", 0, 0, Cap, 1656},       {"OptPlay", 1, 0, Cap, 1657},       {"SSCmdFilePlay", -1, 0, Tip, 1658},
    {"CmdPlay", 2, 0, Tip, 1659},       {"CmdPlay", 0, 0, Tip, 1660},       {"CmdPlay", 1, 0, Tip, 1668},
    {"LabelNum", 4, 0, Cap, 1661},      {"LabelNum", 5, 0, Cap, 1662},      {"SSpPageNo", -1, 0, Tip, 1663},
    {"ToolbarData", -1, 1, Tip, 1664},  {"ToolbarData", -1, 2, Tip, 1665},  {"ToolbarData", -1, 5, Tip, 1666},
    {"ToolbarData", -1, 7, Tip, 1667},
};
constexpr Row kDbFrame[] = {{"FrameList", -1, 0, Cap, 1669}};
// Index 3 follows on from CheckNum 0 to 2 in kProps.
constexpr Row kDbCheck[] = {{"CheckNum", 3, 0, Cap, Text_TableDbCheck}};

// Takes the array by reference, so its length comes from the type and a new row needs no count
// changed.
template <size_t N>
void add(EditorTexts &t, const Row (&rows)[N])
{
    for (const Row &r : rows)
        t.items.push_back({QString::fromLatin1(r.control), r.index, r.button, r.role, QM_ProPlay_Lang_Text(r.number)});
}

} // namespace

// A negative index means none: ("CheckNum", 1) gives "CheckNum(1)", ("ListWork", -1) gives
// "ListWork".
QString Control_Name(const QString &control, int16_t index)
{
    // The arg calls run one after the other, so the control name must not hold a place marker such
    // as %1 itself: the index would go there.
    return index < 0 ? control : QStringLiteral("%1(%2)").arg(control).arg(index);
}

EditorTexts StatusBarList_Info(GridWin w)
{
    // Any value other than Table is treated as the database editor.
    const bool table = w == GridWin::Table;
    EditorTexts t;
    t.caption = QM_ProPlay_Lang_Text(table ? 1400 : 1650);
    add(t, kTop);
    if (table)
        add(t, kNextTable);
    else
        add(t, kNextAccess);
    add(t, kName);
    if (table)
        add(t, kTabsTable);
    else
        add(t, kTabsAccess);
    add(t, kPropsHead);
    if (table)
        add(t, kPropsOk);
    add(t, kProps);
    if (table) {
        add(t, kTextSource);
        // The order is the entry number of the record mark, so it must not be sorted.
        t.recordMarks = {QM_ProPlay_Lang_Text(1460), QM_ProPlay_Lang_Text(1461), QM_ProPlay_Lang_Text(1462)};
        // Data characters, the same in every language, so they have no text number.
        t.separators = {QStringLiteral("|"), QStringLiteral(","), QStringLiteral(" ")};
        add(t, kDbSource);
        add(t, kDbCheck);
    } else {
        add(t, kDbSource);
        add(t, kDbFrame);
    }
    t.sizes = Size_Rows();
    t.fontName = lang().Sys_FontName;
    t.fontControls = {QStringLiteral("ComboWordFont"), QStringLiteral("TextWordFile"), QStringLiteral("TextHead(0)"),
                      QStringLiteral("TextHead(1)"),   QStringLiteral("LabTable"),     QStringLiteral("LabPic"),
                      QStringLiteral("LabPageNo")};
    if (table) {
        // "TextNo(0)" to "TextNo(4)", made by Control_Name so that the spelling matches.
        for (int16_t i = 0; i <= 4; ++i)
            t.fontControls << Control_Name(QStringLiteral("TextNo"), i);
        t.fontControls << QStringLiteral("ComboNo(1)");
    } else {
        t.fontControls << QStringLiteral("RichTextPlay");
    }
    return t;
}

// All four keys must match. The role defaults to Caption, so a tool tip is found only when the
// caller asks for that role.
QString Editor_Text(const EditorTexts &t, const QString &control, int16_t index, int16_t button, TextRole role)
{
    for (const ControlText &c : t.items)
        if (c.control == control && c.index == index && c.button == button && c.role == role)
            return c.text;
    // An unknown control and a text that is itself empty look the same to the caller.
    return {};
}

// Builds the window's whole set for a single text; meant for the odd lookup, not for a loop.
QString Editor_Text(GridWin w, const QString &control, int16_t index, int16_t button, TextRole role)
{
    return Editor_Text(StatusBarList_Info(w), control, index, button, role);
}

} // namespace qm::editor::table
