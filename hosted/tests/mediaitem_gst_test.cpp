// A play list of three generated clips through the video and music
// handler on the real media back-end and the real clock: each file's show
// starts its open and returns, goes on once the file is ready, runs to its
// end, and the close goes on with the next one.
#include "engine/tests/engine_fixture.h"

#include "hosted/filtergraph.h"
#include "hosted/install.h"
#include "hosted/mci.h"
#include "hosted/media/tests/clips.h"
#include "hosted/mediaitem.h"
#include "platform/clock.h"

#include <QElapsedTimer>
#include <QThread>
#include <QWidget>

using namespace qm;
using namespace qm::hosted;
using qm::test::ClipRecipe;

namespace {

struct GstCase {
    const char *name;
    const char *kind;
};
const GstCase Cases[] = {{"video", "07"}, {"music", "09"}};

class MediaGstTest : public qm::test::EngineTest, public ::testing::WithParamInterface<GstCase> {
protected:
    QWidget host;

    void SetUp() override
    {
        EngineTest::SetUp();
        clock::useRealClock();
        Hosted_Install();
        screens(1, 1);
        window(1, 0, 1);
        PageRecord &rec = layout().Page_Rec(1, 1);
        rec.WinWidth(0) = 160;
        rec.WinHeight(0) = 120;
        QM_Program_Screen_Controls(1, 0);
        WinContainer *box = Win_Controls(0, 1, 1).WinBox;
        box->setVisible(true);
        box->form->widget = &host;
        host.resize(640, 480);
        play::Screen_Playing(1) = 1;
        sys().Play_State = 1;
    }
    void TearDown() override
    {
        Win_Controls(0, 1, 1).WinBox->form->widget = nullptr;
        clock::useVirtualClock(t0);
    }

    bool video() const { return QString::fromLatin1(GetParam().kind) == u"07"; }

    // The refresh timer's test: the content runs and is before its end.
    bool running() const
    {
        const int32_t end = play::Column_Number(play::Win_State(0, 1, 1), 47, 8);
        if (video()) {
            const FilterGraph *g = Win_MediaControl(0, 1, 1);
            return g && g->GetState() == Graph_Running && g->CurrentPosition() * 100 < end - 1;
        }
        QString mode, pos;
        const QString a = Mci_AliasOf(1, 1, 0);
        mciSendString(QStringLiteral("status ") + a + QStringLiteral(" mode"), &mode);
        mciSendString(QStringLiteral("status ") + a + QStringLiteral(" position"), &pos);
        return mode.startsWith(u"playing") && pos.toDouble() / 10 < end - 1;
    }
    // The call that started a show returned with the file still opening,
    // and the show went on by itself (the module's timer) within ms.
    bool shownLater(int ms)
    {
        if (Media_Opening() != 1)
            return false;
        QElapsedTimer t;
        t.start();
        while (Media_Opening() > 0) {
            if (t.elapsed() > ms)
                return false;
            clock::yieldEvents();
            QThread::msleep(5);
        }
        return true;
    }
    bool waitForEnd(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (running()) {
            if (t.elapsed() > ms)
                return false;
            clock::yieldEvents();
            QThread::msleep(10);
        }
        return true;
    }
};

TEST_P(MediaGstTest, ListOfThreeClipsPlaysThrough)
{
    QStringList files;
    QString why;
    const ClipRecipe recipes[] = {
        ClipRecipe{700, QSize(160, 120), QStringLiteral("smpte"), QStringLiteral("mp4")},
        ClipRecipe{500, QSize(), {}, {}},
        ClipRecipe{500, QSize(96, 64), QStringLiteral("#40A0FF"), QStringLiteral("avi")}};
    for (const ClipRecipe &s : recipes) {
        files << qm::test::makeClip(s, &why);
        if (files.back().isEmpty())
            FAIL() << "cannot make the test clip: " << qPrintable(why);
    }
    ItemTexts &it = layout().Page_Rec(1, 1).item(itemSlot(0, 0));
    const QString kind = QString::fromLatin1(GetParam().kind);
    it.FileInfo = qm::test::cols(
        200, {{1, kind}, {55, QStringLiteral("100")}, {58, QStringLiteral("0")}, {60, QStringLiteral("1")}});
    it.FilePath = QStringLiteral("003") + files.join(QChar(1));
    play::Win_Kind(0, 1, 1) = kind;

    int16_t mode = 0;
    QM_Program_Item_Media(1, 1, 1, 0, 0, mode);
    ASSERT_EQ(mode, 0) << qPrintable(boxes.join(u'\n'));
    ASSERT_TRUE(shownLater(30000)) << qPrintable(boxes.join(u'\n'));
    ASSERT_EQ(play::Win_FileState(0, 1, 1), 3);
    // The first file's length, about 70 hundredths, written into the item.
    const int32_t length = play::Column_Number(it.FileInfo, 31, 8);
    EXPECT_NEAR(length, 70, 5);
    EXPECT_EQ(columns(it.FileInfo, 47, 8), zeroPadded(length, 8));

    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(it.FileTitle, files[n - 1]);
        // A guard only: the file ends by its end-of-stream, or by its
        // position should that come late.
        EXPECT_TRUE(waitForEnd(30000));
        mode = -1;
        QM_Program_Item_Media(1, 1, 1, 0, 0, mode);
        if (n < 3) {
            EXPECT_EQ(mode, 0);
            EXPECT_EQ(columns(play::Win_State(0, 1, 1), 28, 3), zeroPadded(n + 1, 3));
            EXPECT_TRUE(shownLater(30000)) << qPrintable(boxes.join(u'\n'));
            EXPECT_EQ(play::Win_FileState(0, 1, 1), 3);
        }
    }
    EXPECT_EQ(mode, -1);
    EXPECT_EQ(play::Win_FileState(0, 1, 1), -1);
    EXPECT_EQ(Win_MediaControl(0, 1, 1), nullptr);
    EXPECT_EQ(Mci_Device(Mci_AliasOf(1, 1, 0)), nullptr);
    EXPECT_TRUE(boxes.isEmpty()) << qPrintable(boxes.join(u'\n'));
    // Later files leave the first file's values alone.
    EXPECT_EQ(play::Column_Number(it.FileInfo, 31, 8), length);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MediaGstTest, ::testing::ValuesIn(Cases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
