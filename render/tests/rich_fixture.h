#pragma once
// A one-screen layout for the rich-text and picture item tests: window 0 of
// page 1 at (0, 0), 100 x 50, with one item, its controls on the canvas, and
// a hand-built rich text in place of the RTF reader: the item's text is a
// list of paragraphs separated by "|", each one line of red 12-pixel
// Liberation Sans, lines `lineHeight` pixels apart.
#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "render/controls.h"
#include "render/itemdraw.h"
#include "render/richdraw.h"
#include "services/globals.h"
#include "services/msgbox.h"

#include "render/tests/text_fixture.h"

#include <QFont>
#include <QSize>
#include <QStringList>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace qm::test {

inline constexpr ColorRef RichRed = 0x0000FF, RichGreen = 0x00FF00, RichBlue = 0xFF0000, RichWhite = 0xFFFFFF;

// Paragraphs of one line each, lines lineHeight pixels apart.
inline void handDocument(QTextDocument &doc, const QString &text, int lineHeight)
{
    doc.clear();
    QTextCursor c(&doc);
    QTextCharFormat cf;
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(12);
    cf.setFont(f);
    cf.setForeground(QColor(255, 0, 0));
    QTextBlockFormat bf;
    bf.setLineHeight(lineHeight, QTextBlockFormat::FixedHeight);
    const QStringList parts = text.split(u'|');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i == 0) {
            c.setBlockFormat(bf);
            c.setBlockCharFormat(cf);
        } else {
            c.insertBlock(bf, cf);
        }
        c.insertText(parts[i], cf);
    }
}

class RichItemTest : public ::testing::Test {
protected:
    int lineHeight = 20;
    QStringList boxes;

    void SetUp() override
    {
        pinFonts();
        layout().Screen_Count = 1;
        QM_Global_Screen_Redim();
        layoutHooks().Screen_Size = [](int16_t) { return QSize(640, 480); };
        layout().Screen_PageCount(1) = 1;
        layout().Screen_CurPage[1] = 1;
        layout().Page_WinCount(1, 1) = 1;
        PageRecord &r = rec();
        r.WinInfo(0) = columnsText(50, {{3, QStringLiteral("0")}, {16, QStringLiteral("0000FF00")}});
        r.WinLeft(0) = 0;
        r.WinTop(0) = 0;
        r.WinWidth(0) = 100;
        r.WinHeight(0) = 50;
        layout().Win_FileCount(0, 1, 1) = 1;
        setItem(QStringLiteral("02"), QStringLiteral("00FFFFFF"));
        item().FileFont = fontBlock(FontParams());
        QM_Program_Screen_Controls(1, 0);
        richDraw().Rtf_Read = [this](const QByteArray &bytes, QTextDocument &doc) {
            handDocument(doc, QString::fromLatin1(bytes), lineHeight);
        };
        msgBox().show = [this](const QString &text, const QString &title, int32_t) {
            boxes << title + u'|' + text;
        };
    }

    static PageRecord &rec() { return layout().Page_Rec(1, 1); }
    static ItemTexts &item() { return rec().item(itemSlot(0, 0)); }
    static void setItem(const QString &kind, const QString &colour,
                        const QString &placement = QStringLiteral("0"))
    {
        item().FileInfo = columnsText(200, {{1, kind}, {3, placement}, {4, colour}});
    }
    static void setFont(int lineGap, int vAlign)
    {
        FontParams f;
        f.lineGap = lineGap;
        f.vAlign = vAlign;
        item().FileFont = fontBlock(f);
    }
    static QString &winState() { return screenTables().Win_State.at(1).at(1).at(0); }
    static QString &winKind() { return screenTables().Win_Kind.at(1).at(1).at(0); }
    static WinControlSet &set() { return Win_Controls(0, 1, 1); }
    static int pages() { return int(textValue(columns(item().FileInfo, 31, 4))); }

    // A canvas draw of the item; the window's container.
    const QImage &canvas()
    {
        int16_t mode = 0;
        QM_Program_Item_Draw(1, 1, 0, 0, mode);
        return set().WinBox->image();
    }
    // A canvas draw of page `page`.
    const QImage &canvasPage(int page)
    {
        fillTo(winState(), 100);
        setColumns(winState(), 1, 4, digits(page, 4));
        int16_t mode = 0;
        QM_Program_Item_Draw(1, 1, 0, 0, mode);
        return set().WinBox->image();
    }
};

// Rows of the image that hold a pixel other than the background colour.
inline std::vector<int> inkRows(const QImage &img, ColorRef background)
{
    std::vector<int> rows;
    const QRgb bg = rgbFromColorRef(background) & 0xFFFFFFu;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFFu) != bg) {
                rows.push_back(y);
                break;
            }
    return rows;
}

} // namespace qm::test
