#pragma once
// The user texts of the table editor (QM_Opt_ToolsTable) and the database
// editor (QM_Opt_ToolsAccess): the window caption, the captions and tool tips
// of their controls and the lists whose entries are texts, for the current
// language. Kept as data by control name: the window puts them on its own
// controls, and every page of the window (grid, bars, properties, sources)
// finds its controls' texts here by the same names it gives its widgets as
// object names ("CheckNum(1)", "ToolbarOpt" button 5).
//
// A text is fetched anew at every call, so a language switch followed by a
// new call gives the new language. Lists are built whole each time (a second
// switch never doubles them).

#include "editor/table/tableedit.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace qm::editor::table {

// Text numbers of our own.
enum : int32_t {
    Text_TableDbCheck = 30660,    // the table editor's database box, "database"
    Text_TableBadLayout = 30661,  // the window too small for its grid box
};

// What a text is put into.
enum class TextRole : int16_t { Caption = 0, ToolTip = 1 };

// One text of one control. index -1: a control without index; button: the
// 1-based button of a tool bar (0 for the control itself).
struct ControlText {
    QString control;
    int16_t index = -1;
    int16_t button = 0;
    TextRole role = TextRole::Caption;
    QString text;
};

// Everything the window's texts step puts in, in the order it puts it.
struct EditorTexts {
    QString caption;                // the window caption
    std::vector<ControlText> items; // captions and tool tips
    QStringList sizes;              // ComboWordSize (33 entries, 49 in Chinese)
    QStringList recordMarks;        // ComboWork (table editor only)
    QStringList separators;         // ComboNo(1) (table editor only)
    QString fontName;               // Sys_FontName of the language
    QStringList fontControls;       // object names that take fontName
};

// The texts of one window in the current language.
EditorTexts StatusBarList_Info(GridWin w);

// One control's text: the first matching entry; empty when the window has
// none for it.
QString Editor_Text(const EditorTexts &t, const QString &control, int16_t index = -1, int16_t button = 0,
                    TextRole role = TextRole::Caption);
// The same for the current language.
QString Editor_Text(GridWin w, const QString &control, int16_t index = -1, int16_t button = 0,
                    TextRole role = TextRole::Caption);

// The object name a page gives a control: "CheckNum(1)", or "TextWordFile"
// for a control without index.
QString Control_Name(const QString &control, int16_t index);

} // namespace qm::editor::table
