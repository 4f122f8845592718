#pragma once
// The current item and the fakes of the source tabs' tests.
#include "editor/frame/itemframe.h"
#include "editor/table/source.h"
#include "layout/layoutmodel.h"
#include "services/lang.h"
#include "tables/tests/tabletext_fixture.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace qm::editor::table::test {

inline const QChar C1(1), C2(2), C3(3), C4(4);

struct SourceFixture : ::testing::Test {
    QTemporaryDir dir;
    QStringList errors;         // the plain error box
    QStringList informs;        // information messages
    QList<QUrl> opened;         // what the desktop was asked to open
    QList<QStringList> started; // programs started, program first

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        lang().Sys_IniPlay = dir.filePath(QStringLiteral("qmplay.ini"));
        itemFrame().hooks.Error_Box = [this](const QString &t) { errors << t; };
        source() = SourceState{};
        qm::test::installItemStore(); // as the program does at start
        qm::dbSource() = qm::DbSourceState{};
        SourceHooks &h = source().hooks;
        h.Open_Url = [this](const QUrl &u) {
            opened << u;
            return true;
        };
        h.Process_Start = [this](const QString &p, const QStringList &a) {
            started << (QStringList{p} + a);
            return int64_t(4242);
        };
        h.Inform = [this](const QString &t) { informs << t; };
        LayoutState &lay = layout();
        lay.Cur_Screen = 1;
        lay.Cur_Page = 0;
        lay.Cur_Win = 0;
        lay.Cur_File = 0;
        lay.Screen_Path[1] = dir.path() + u'/';
        lay.Screen_Modified[1] = 0;
        item().FileInfo = QStringLiteral("19") + QString(198, u' ');
        item().FilePath.clear();
    }
    void TearDown() override { itemFrame().hooks.Error_Box = nullptr; }
    static ItemTexts &item() { return layout().Page_Rec(0, 1).item(itemSlot(0, 0)); }
};

} // namespace qm::editor::table::test
