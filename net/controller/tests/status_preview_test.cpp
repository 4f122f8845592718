// The layout preview: a document read into the screen chosen on the tab and
// drawn into a picture of the screen's size; a document that cannot be read
// keeps the layout in memory.
#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "mainwin/startup.h"
#include "net/controller/ctlstate.h"
#include "net/controller/status.h"
#include "platform/context.h"
#include "platform/paths.h"
#include "services/globals.h"
#include "tests/support/layoutfixture.h"
#include "tests/support/testsupport.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::netctl;

namespace {

TEST(StatusPreview, ADocumentIsReadIntoTheTabsScreenAndDrawnAtTheScreensSize)
{
    ctx().reset();
    QTemporaryDir dir;
    sys().Sys_WorkMode = 4;
    path::setAppPath(dir.path() + u'/');
    mainwin::startup().Sys_AppPath = dir.path() + u'/';
    layoutHooks().Screen_Size = [](int16_t) { return QSize(320, 240); };
    int drawn = 0;
    netStatus().hooks.Preview_Changed = [&drawn] { ++drawn; };

    LayoutState &lay = test::oneItemLayout();
    PageRecord &rec = lay.Page_Rec(1, 1);
    rec.WinWidth(0) = 100;
    rec.WinHeight(0) = 50;
    const QString doc = dir.filePath(QStringLiteral("show.zpp"));
    QMF_Write_File(0, doc, 1);
    ASSERT_TRUE(QFileInfo(doc).isFile());
    // Another layout in memory: the preview puts the document's back.
    lay.Page_WinCount(1, 1) = 0;
    netCtl().Net_Screen = 1;

    struct Case {
        const char *name;
        QString file;
        QByteArray bytes; // written first when not empty
        bool read;
        int16_t windows; // page 1's windows afterwards
    };
    const QString damaged = dir.filePath(QStringLiteral("damaged.zpp"));
    for (const Case &c : {Case{"the document", doc, {}, true, 1},
                          Case{"a damaged document keeps the layout", damaged, QByteArray("\x01\x02 not a layout", 16),
                               false, 1}}) {
        if (!c.bytes.isEmpty())
            ASSERT_TRUE(test::writeFile(c.file, c.bytes));
        const int before = drawn;
        EXPECT_EQ(Show_DemoFile(c.file), c.read) << c.name;
        EXPECT_EQ(layout().Page_WinCount(1, 1), c.windows) << c.name;
        EXPECT_EQ(netStatus().Net_PreviewFile, c.file) << c.name;
        EXPECT_EQ(netStatus().Net_Preview.size(), QSize(320, 240)) << c.name;
        EXPECT_EQ(drawn, before + 1) << c.name;
    }
    ctx().reset();
}

} // namespace
