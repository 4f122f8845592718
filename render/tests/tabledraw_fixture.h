#pragma once
// A one-screen layout for the table drawing tests: window 0 of page 1 at
// (0, 0) with one table item, its controls on the canvas, and tables built
// from a few named settings. Each row's cells are filled in a colour of
// their own (rowColour), so that a picture shows which rows a page drew.
#include "engine/playstate.h"
#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "render/controls.h"
#include "render/itemdraw.h"
#include "render/tabledraw.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "tables/tablemodel.h"

#include "render/tests/text_fixture.h"

#include <QSize>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace qm::test {

inline constexpr ColorRef TableLine = 0x0000FF; // red grid lines
inline constexpr ColorRef TableBack = 0x000000; // the window's background

// The fill of the cells of row r.
inline ColorRef rowColour(int r)
{
    return colorFromRgbParts(0, 8 * r, 255 - 8 * r);
}

// One cell format: font, size, alignment, colours, merge, direction, diagonal.
struct FormatSpec {
    int size = 9;
    int align = 0;
    ColorRef text = 0xFFFFFF;
    ColorRef back = Color_None;
    int mergeRow = 0, mergeCol = 0, mergeEndRow = 0, mergeEndCol = 0;
    int direction = 0, diagonal = 0;
};

inline QString formatText(const FormatSpec &f)
{
    QString s(60, u' ');
    setColumns(s, 1, 20, fixedWidth(QStringLiteral("Arial"), 20));
    setColumns(s, 21, 3, digits(f.size, 3));
    setColumns(s, 24, 4, QStringLiteral("0000"));
    setColumns(s, 28, 1, QString::number(f.align));
    setColumns(s, 29, 8, hex8(f.text));
    setColumns(s, 37, 8, hex8(f.back));
    setColumns(s, 45, 1, QStringLiteral("2"));
    setColumns(s, 46, 8,
               digits(f.mergeRow, 2) + digits(f.mergeCol, 2) + digits(f.mergeEndRow, 2) +
                   digits(f.mergeEndCol, 2));
    setColumns(s, 54, 3, QString::number(f.direction) + QString::number(f.diagonal) + u'0');
    return s;
}

// A whole table.
struct TableSpec {
    int rows = 12, cols = 2, fixedRows = 0, fixedCols = 0;
    QString colour = QStringLiteral("FF");
    int style = 0;
    bool top = false, left = false, vCentre = false, hCentre = false;
    int lineWidth = 0;
    bool body = false, hideNames = false, blocks = false;
    int gap = 0;
    int titleHeight = 30, titleWidth = 30;
    int width = 40, height = 20; // of every column and row
    QString topTitle, leftTitle;
    // Text and format of cell (r, c); default: empty, filled in rowColour(r).
    std::function<QString(int r, int c)> text;
    std::function<FormatSpec(int r, int c)> format;
};

inline QString tableContent(const TableSpec &t)
{
    auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    QString s = digits(t.rows, 3) + digits(t.cols, 3) + digits(t.fixedRows, 2) + digits(t.fixedCols, 2) +
                fixedWidth(t.colour, 8) + QString::number(t.style) + flag(t.top) + flag(t.left) +
                flag(t.vCentre) + flag(t.hCentre) + QString::number(t.lineWidth) + flag(t.body) +
                flag(t.hideNames) + flag(t.blocks) + digits(t.gap, 2) + u'0' + QString(20, u' ');
    s += QChar(2) + digits(t.titleWidth, 3);
    for (int c = 1; c <= t.cols; ++c)
        s += digits(t.width, 3);
    s += digits(t.titleHeight, 3);
    for (int r = 1; r <= t.rows; ++r)
        s += digits(t.height, 3);
    s += QChar(3) + t.topTitle + QChar(3) + QChar(4) + t.leftTitle + QChar(4) + QChar(5);
    for (int r = 1; r <= t.rows; ++r)
        for (int c = 1; c <= t.cols; ++c)
            s += (t.text ? t.text(r, c) : QString()) + QChar(1);
    return s;
}

inline QString tableFormats(const TableSpec &t)
{
    FormatSpec title;
    title.size = 12;
    QString s = formatText(title) + formatText(title);
    for (int r = 1; r <= t.rows; ++r)
        for (int c = 1; c <= t.cols; ++c) {
            FormatSpec f;
            f.back = rowColour(r);
            s += formatText(t.format ? t.format(r, c) : f);
        }
    return s;
}

class TableDrawTest : public ::testing::Test {
protected:
    QStringList boxes;
    PictureBox editorGrid;

    void SetUp() override
    {
        pinFonts();
        sys().Sys_WorkMode = 1;
        lang().Sys_Lang[0] = 1033;
        lang().Sys_FontName = QStringLiteral("Arial");
        layout().Screen_Count = 1;
        QM_Global_Screen_Redim();
        layoutHooks().Screen_Size = [](int16_t) { return QSize(640, 480); };
        layout().Screen_PageCount(1) = 1;
        layout().Screen_CurPage[1] = 1;
        layout().Page_WinCount(1, 1) = 1;
        layout().Cur_Screen = 1;
        layout().Cur_Page = 1;
        layout().Cur_Win = 5; // the editor's current item is elsewhere
        layout().Cur_File = 0;
        setWindow(200, 110);
        layout().Win_FileCount(0, 1, 1) = 1;
        item().FileInfo = columnsText(200, {{1, QStringLiteral("14")}, {4, QStringLiteral("00000000")}});
        QM_Render_Install();
        QM_Engine_Install();
        QM_Program_Screen_Controls(1, 0);
        tableDraw().PicTable = [this](TableKind) { return &editorGrid; };
        msgBox().show = [this](const QString &text, const QString &title, int32_t) {
            boxes << title + u'|' + text;
        };
    }

    static PageRecord &rec() { return layout().Page_Rec(1, 1); }
    static ItemTexts &item() { return rec().item(itemSlot(0, 0)); }
    static void setWindow(int w, int h)
    {
        rec().WinInfo(0) = QString(50, u' ');
        rec().WinLeft(0) = 0;
        rec().WinTop(0) = 0;
        rec().WinWidth(0) = w;
        rec().WinHeight(0) = h;
    }
    static void setTable(const TableSpec &t)
    {
        item().FileText = tableContent(t);
        item().FileFont = tableFormats(t);
    }
    static QString &winState() { return screenTables().Win_State.at(1).at(1).at(0); }
    static WinControlSet &set() { return Win_Controls(0, 1, 1); }
    static WinPlay &play() { return Win_Play(0, 1, 1); }
    static int infoNumber(int col) { return int(textValue(columns(item().FileInfo, col, 4))); }

    // A canvas draw of row page `page`.
    const QImage &canvas(int page = 1)
    {
        fillTo(winState(), 100);
        setColumns(winState(), 1, 8, digits(page, 4) + QStringLiteral("0001"));
        int16_t mode = 0;
        QM_Program_Item_Draw(1, 1, 0, 0, mode);
        return set().WinBox->image();
    }
    // Plays the item: the first play draw, then `further` draws after the
    // end of each stay; the inner picture of each is collected.
    std::vector<QImage> playPages(int further)
    {
        screenTables().Screen_Playing.at(1) = 1;
        play().Win_FileState = 0;
        play().Win_EffectMode = 0;
        std::vector<QImage> shown;
        int16_t mode = 0; // the play start prepares the window
        QM_Program_Item_Draw(1, 1, 0, 0, mode);
        mode = 1;
        QM_Program_Item_Draw(1, 1, 0, 0, mode);
        shown.push_back(set().WinPicBox->image());
        for (int i = 0; i < further && play().Win_FileState == 2; ++i) {
            play().Win_FileState = 1; // the end of the stay
            play().Win_EffectMode = 2;
            mode = 1;
            QM_Program_Item_Draw(1, 1, 0, 0, mode);
            shown.push_back(set().WinPicBox->image());
        }
        return shown;
    }
    // The row whose fill colour is at (x, y) of a picture; 0 for none.
    static int rowAt(const QImage &img, int x, int y)
    {
        const ColorRef c = colorRefFromRgb(img.pixel(x, y));
        for (int r = 1; r <= 30; ++r)
            if (rowColour(r) == c)
                return r;
        return 0;
    }
    // The rows shown down the middle of a column starting at x, rows of
    // 20 pixels from y0.
    static std::vector<int> rowsShown(const QImage &img, int x, int y0, int count)
    {
        std::vector<int> rows;
        for (int i = 0; i < count; ++i)
            rows.push_back(rowAt(img, x + 10, y0 + 10 + 20 * i));
        return rows;
    }
};

} // namespace qm::test
