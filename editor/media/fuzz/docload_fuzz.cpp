// Feeds arbitrary item texts and play states to the loading of the Word,
// Excel and PowerPoint item editors. Whatever the texts: no crash and no
// hang, the layout is never marked modified, nothing is drawn, the loading
// flag is back at -1 afterwards, and no column of the item changes but the
// Excel item's shown sheet (35-36).
//
// Input: fields separated by the byte 0xFF, in this order: FileInfo,
// FileText, FilePic, FileMove, FilePath, the window's play state; each read
// as Latin-1 (any byte is a character).
#include "editor/frame/itemframe.h"
#include "editor/media/exceledit.h"
#include "editor/media/pointedit.h"
#include "editor/media/wordedit.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/menucmds.h"
#include "platform/context.h"
#include "services/globals.h"
#include "tests/support/fuzzcontext.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

using namespace qm;
using namespace qm::editor;

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "office editor loading: %s\n", what);
    std::abort();
}

int Draws = 0;

void setUp()
{
    LayoutState &lay = layout();
    lay.Screen_Count = 1;
    QM_Global_Screen_Redim();
    lay.Cur_Screen = 1;
    lay.Screen_PageCount(1) = 1;
    blankPage(lay.Page_Rec(1, 1), lay);
    lay.Cur_Page = 1;
    lay.Cur_Layer = 1;
    lay.Page_WinCount(1, 1) = 1;
    lay.Win_FileCount(0, 1, 1) = 1;
    blankItem(lay.Page_Rec(1, 1), itemSlot(0, 0), lay);
    lay.Cur_Win = 0;
    lay.Cur_File = 0;
    lay.Screen_Modified[1] = 0;
    sys().Sys_Loading = -1;
    itemFrame().hooks.Error_Box = [](const QString &) {};
    mainwin::menuCmdHooks().Item_Draw = [](int16_t, int16_t, int16_t, int16_t) { ++Draws; };
    Draws = 0;
}

void check(const ItemTexts &before, bool excel)
{
    const ItemTexts &it = layout().Page_Rec(1, 1).item(itemSlot(0, 0));
    if (layout().Screen_Modified[1] != 0)
        fail("loading marked the layout modified");
    if (Draws != 0)
        fail("loading drew the item");
    if (sys().Sys_Loading != -1)
        fail("the loading flag was left at 0");
    QString info = it.FileInfo, was = before.FileInfo;
    // The shown sheet may be written into a text too short for it: blanks fill up to it.
    if (excel && info.size() >= 36 && was.size() < info.size())
        was = was.leftJustified(info.size(), u' ');
    if (excel && info.size() >= 36) {
        info.replace(34, 2, QStringLiteral("xx"));
        was.replace(34, 2, QStringLiteral("xx"));
    }
    if (info != was || it.FileText != before.FileText || it.FilePic != before.FilePic ||
        it.FileMove != before.FileMove || it.FilePath != before.FilePath || it.FileTitle != before.FileTitle)
        fail("loading changed a column of the item");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    qm::fuzz::Fuzz_ResetContext();
    setUp();
    QString fields[6];
    int f = 0;
    for (size_t i = 0; i < size && i < 4000; ++i) {
        if (data[i] == 0xFF) {
            if (++f == 6)
                break;
            continue;
        }
        fields[f] += QChar(char16_t(data[i]));
    }
    ItemTexts &it = layout().Page_Rec(1, 1).item(itemSlot(0, 0));
    it.FileInfo = fields[0];
    it.FileText = fields[1];
    it.FilePic = fields[2];
    it.FileMove = fields[3];
    it.FilePath = fields[4];
    it.FileTitle = QStringLiteral("cache");
    screenTables().Win_State.at(1).at(1).at(0) = fields[5];

    const ItemTexts before = it;
    WordEdit word;
    word.LIST_UpDn();
    check(before, false);
    PointEdit point;
    point.LIST_UpDn();
    check(before, false);
    ExcelEdit excel;
    excel.LIST_UpDn();
    check(before, true);
    return 0;
}
