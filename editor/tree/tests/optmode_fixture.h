#pragma once
// A small layout for the property dialog's tests and the fakes of what the
// dialog calls outside itself (redraws, screen rebuilds, size refreshes, the
// colour picker, the file chooser, menus, message boxes).
#include "editor/tree/optmode_model.h"

#include "layout/attrcols.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/config.h"
#include "mainwin/menucmds.h"
#include "mainwin/screenlist.h"
#include "render/controls.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace qm::test {

inline QString q(const char *t)
{
    return QString::fromUtf8(t);
}

// What the dialog called.
struct OptModeSeen {
    std::vector<QString> boxes;     // message boxes: text
    int draws = 0;                  // redraws of the current item
    int screenShows = 0;            // rebuilds of the screen display
    std::vector<int16_t> sizeMarks; // hosted-item refreshes
    std::vector<QString> popups;    // "array@x,y"
    std::vector<int16_t> places;    // Win_Place modes
    int viewChanges = 0;
    std::vector<std::pair<QString, QString>> nodeTexts;
    // Colour picker: the values it was opened with, and its answer.
    std::vector<editor::OptColorPick> picks;
    std::optional<editor::OptColorPick> pickAnswer; // empty: the user cancels
    // File chooser: (filter, title, file name) it was opened with, and its answer.
    std::vector<QStringList> chooser;
    std::optional<QString> chooserAnswer; // empty: Cancel (the old name comes back)

    void install()
    {
        msgBox().show = [this](const QString &text, const QString &, int32_t) { boxes.push_back(text); };
        mainwin::MenuCmdHooks &m = mainwin::menuCmdHooks();
        m.Item_Draw = [this](int16_t, int16_t, int16_t, int16_t) { ++draws; };
        m.Mci_Window_Put = [this](int16_t mark) { sizeMarks.push_back(mark); };
        m.QM_FileChoose = [this](const QString &filter, const QString &title, const QString &name) {
            chooser.push_back({filter, title, name});
            return chooserAnswer ? *chooserAnswer : name;
        };
        mainwin::view().QM_Program_Screen_Show = [this](int16_t) { ++screenShows; };
        editor::OptModeHooks &h = editor::optMode().hooks;
        h.Menu_Caption = [](const QString &array, int16_t index) {
            return array + q(":") + QString::number(index) + q(" ");
        };
        h.Menu_Popup = [this](const QString &array, QPoint at) {
            popups.push_back(array + q("@%1,%2").arg(at.x()).arg(at.y()));
        };
        h.Win_Place = [this](int16_t mode) { places.push_back(mode); };
        h.View_Changed = [this] { ++viewChanges; };
        h.PageNode_Text = [this](const QString &k, const QString &t) { nodeTexts.emplace_back(k, t); };
        h.LIST_Show = [this](editor::OptColorPick &p) {
            picks.push_back(p);
            if (!pickAnswer)
                return false;
            p = *pickAnswer;
            return true;
        };
    }
};

// Screen 1 (800 x 600) with two play pages and the function pages:
//   page 1: PageInfo 100 blanks; window 0 (10, 20, 300, 200) with two items
//           of kind "01", window 1 (0, 0, 800, 600) without items;
//   page 2: PageInfo "Short" (five characters), no windows;
//   page 5 (queue insert area): one window with one item.
inline void optModeLayout()
{
    LayoutState &lay = layout();
    lay.Screen_Count = 1;
    QM_Global_Screen_Redim();
    lay.Cur_Screen = 1;
    lay.Screen_PageCount(1) = 2;
    mainwin::ConfigState &c = mainwin::cfg();
    c.Cur_ScreenWidth = 800;
    c.Cur_ScreenHeight = 600;
    c.Opt_ModeLayout = 0;
    c.Opt_UserLevel = 2;
    for (int p = 1; p <= 8; ++p)
        blankPage(lay.Page_Rec(p, 1), lay);
    lay.Page_Rec(2, 1).PageInfo = q("Short");
    auto window = [&](int p, int w, int l, int t, int wd, int h, int items) {
        PageRecord &rec = lay.Page_Rec(p, 1);
        blankWindow(rec, w, lay);
        setColumns(rec.WinInfo(w), 1, 23, q("0000000") + q("0000FFFF") + q("00000001"));
        rec.WinLeft(w) = l;
        rec.WinTop(w) = t;
        rec.WinWidth(w) = wd;
        rec.WinHeight(w) = h;
        for (int i = 0; i < items; ++i) {
            const int k = itemSlot(i, w);
            blankItem(rec, k, lay);
            setColumns(rec.FileInfo(k), 1, 2, q("01"));
            setColumns(rec.FileMove(k), 13, 4, q("0010"));
        }
        lay.Win_FileCount(w, p, 1) = int16_t(items);
        lay.Page_WinCount(p, 1) = int16_t(std::max<int>(lay.Page_WinCount(p, 1), w + 1));
    };
    window(1, 0, 10, 20, 300, 200, 2);
    window(1, 1, 0, 0, 800, 600, 0);
    window(5, 0, 0, 0, 400, 300, 1);
    lay.Cur_Page = 1;
    lay.Cur_Win = 0;
    lay.Cur_File = 0;
    lay.Cur_FileKind = q("01");
    lay.Screen_Modified.at(1) = 0;
}

inline PageRecord &page(int p)
{
    return layout().Page_Rec(p, 1);
}

} // namespace qm::test
