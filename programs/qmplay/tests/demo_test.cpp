/*
 * Reads three demo documents from the program folder and holds each to the same page, window and
 * item counts, with only the expected title text differing.
 */
#include "layout/docfile.h"
#include "layout/document.h"

#include <gtest/gtest.h>

using namespace qm;

TEST(DemoLayouts, ReadBackWithThreePagesOfText)
{
    const struct {
        const char *file;
        QString head; // text of the title window of page 2
    } demos[] = {
        {"01demo.zpp", QStringLiteral("Pages and windows")},
        {"02demo.zpp", QStringLiteral("页面与窗口")},
        {"03demo.zpp", QStringLiteral("頁面與窗口")},
    };
    for (const auto &d : demos) {
        SCOPED_TRACE(d.file);
        ScreenLayout l;
        DocScreenFields f;
        doc::ReadOptions opt;
        opt.screenSize = QSize(1024, 768);
        const doc::ReadResult r = doc::readDocumentFile(
            QStringLiteral(QM_PROGRAM_DIR "/") + QString::fromLatin1(d.file), opt, l, f);
        // A failed read ends the whole test, so the demos after it in the table are not tried.
        ASSERT_TRUE(r.ok()) << r.errText.toStdString();
        EXPECT_FLOAT_EQ(r.version, doc::V86);
        EXPECT_EQ(l.Screen_PageCount, 3);
        // Pages count from 1, windows and items from 0: itemSlot(0, 1) is the first item of the
        // second window.
        for (int p = 1; p <= 3; ++p) {
            EXPECT_EQ(l.Page_WinCount[p], 2);
            EXPECT_EQ(l.Win_FileCount[p][0], 1);
            EXPECT_EQ(l.Win_FileCount[p][1], 1);
            EXPECT_FALSE(l.page(p).FileText(itemSlot(0, 1)).isEmpty());
        }
        EXPECT_EQ(l.page(2).FileText(itemSlot(0, 0)), d.head);
        EXPECT_EQ(l.page(1).WinWidth(0), 1024);
        EXPECT_EQ(l.page(1).WinTop(1), 160);
        // Width and height as four digits each, zero-padded: 1024 and 0768.
        EXPECT_EQ(f.Doc_ScreenText.left(8), QStringLiteral("10240768"));
    }
}
