/*
 * Gives each font editor test a known starting state in the program's global layout, and replaces
 * two hooks with lambdas that record into the fixture. A test then drives the editor and compares
 * the item's texts, the window state and the recorded draws and errors. The static accessors look
 * the globals up at each call, so they show what the editor has just written.
 */
#pragma once
// A screen with one page and one window holding a text item, a stand-in
// renderer that counts its draws and leaves a page count in FileInfo 31-34,
// and the editor's error box caught.

#include "editor/frame/itemframe.h"
#include "editor/text/fontedit.h"
#include "editor/text/textio.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/config.h"
#include "mainwin/menucmds.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/textfields.h"
#include "tests/support/layoutfixture.h"

#include <QString>
#include <gtest/gtest.h>

#include <vector>

namespace fonttest {

using namespace qm;
using namespace qm::editor;

inline QString u8(const char *t)
{
    return QString::fromUtf8(t);
}

class FontEditFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        lang().Sys_Lang[0] = 1033;
        LayoutState &lay = qm::test::oneScreenPage();
        lay.Cur_Layer = 1;
        lay.Page_WinCount(1, 1) = 1;
        lay.Win_FileCount(0, 1, 1) = 1;
        lay.Cur_Win = 0;
        lay.Cur_File = 0;
        blankItem(rec(), itemSlot(0, 0), lay);
        // The name fills columns 1 to 20, so the literal starts at column 21: font(21, 3) gives
        // "023".
        item().FileFont = fixedWidth(fixedWidth(QStringLiteral("Arial"), 20) +
                                         QStringLiteral("0230000FF      1       0220000-005"),
                                     100);
        setKind(QStringLiteral("01"));
        item().FileText = QStringLiteral("Enter the word");
        // Cleared last, so that a test starts from 0 whatever the filling above touched.
        lay.Screen_Modified[1] = 0;

        // The window state's first four columns are noted before the count is written; with pages
        // at 12, FileInfo then gets "0012".
        mainwin::menuCmdHooks().Item_Draw = [this](int16_t, int16_t, int16_t, int16_t) {
            ++draws;
            pageSeen.push_back(columns(winState(), 1, 4));
            setColumns(item().FileInfo, 31, 4, zeroPadded(pages, 4));
        };
        itemFrame().hooks.Error_Box = [this](const QString &t) { errors.push_back(t); };
    }

    static PageRecord &rec() { return layout().Page_Rec(1, 1); }
    static ItemTexts &item() { return rec().item(itemSlot(0, 0)); }
    static QString &winState() { return screenTables().Win_State.at(1).at(1).at(0); }
    static FontEditView &view() { return fontEdit().view; }
    static int16_t modified() { return layout().Screen_Modified[1]; }

    // The kind is held twice, in the item and as the layout's current kind; both change together
    // here.
    static void setKind(const QString &kind)
    {
        setColumns(item().FileInfo, 1, 2, kind);
        layout().Cur_FileKind = kind;
    }
    static QString font(int col, int len) { return columns(item().FileFont, col, len); }

    int draws = 0;
    int pages = 1; // what the stand-in renderer counts
    std::vector<QString> pageSeen;
    std::vector<QString> errors;
};

} // namespace fonttest
