// The about box: what it shows for the variant switches and the maker's
// site, which sites it accepts, and the version line it publishes.
#include "admin/about.h"

#include "mainwin/startup.h"
#include "mainwin/variant.h"
#include "services/lang.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::admin;

namespace {

// Checks About_Face as a plain function of its inputs, without opening a window. Short markers
// stand in for the real texts, so each expected string shows which piece landed where.
TEST(About, FaceForTheVariantSwitches)
{
    struct Row {
        const char *name;
        int16_t hideFirst, hideCredits, noHelp, noSite;
        int32_t variant;
        const char *site;
        const char *info1;
        const char *infoText;
        const char *helpText;
        bool helpEnabled, link;
    };
    // Each row changes few switches against the first. An empty info1 gives the title followed by
    // "[2]", while "Mine" replaces that whole paragraph. The "[1]" help line appears in the first
    // row, with a site and variant 0, and is gone at variant 4 although the link stays.
    const Row rows[] = {
        {"everything, default first paragraph", 0, 0, 0, 0, 0, "https://maker.example", "",
         "T[2]\r\nV\r\n\r\nC\r\nhttps://maker.example\r\n", "    T[0]\r\n[1]", true, true},
        {"configured first paragraph", 0, 0, 0, 0, 0, "", "Mine", "Mine\r\nV\r\n\r\nC\r\n", "    T[0]", true,
         false},
        {"no site configured: no line, link or help line", 0, 0, 0, 0, 1, "", "", "T[2]\r\nV\r\n\r\nC\r\n",
         "    T[0]", true, false},
        {"variant keeps the site out", 0, 0, 0, 1, 0, "https://maker.example", "", "T[2]\r\nV\r\n\r\nC\r\n",
         "    T[0]", true, false},
        {"variant 4 and up: no help line", 0, 0, 0, 0, 4, "https://maker.example", "",
         "T[2]\r\nV\r\n\r\nC\r\nhttps://maker.example\r\n", "    T[0]", true, true},
        {"all hidden, help off", 1, 1, 1, 1, 0, "https://maker.example", "", "", "    T[0]", false, false},
    };
    for (const Row &r : rows) {
        AboutInputs in;
        in.title = QStringLiteral("T");
        in.info1 = QString::fromUtf8(r.info1);
        in.versionDate = QStringLiteral("V");
        in.credits = QStringLiteral("C");
        in.site = QString::fromUtf8(r.site);
        in.hideFirst = r.hideFirst;
        in.hideCredits = r.hideCredits;
        in.noHelp = r.noHelp;
        in.noSite = r.noSite;
        in.variant = r.variant;
        const AboutFace f = About_Face(in, QStringLiteral("[2]"), QStringLiteral("[0]"), QStringLiteral("[1]"));
        // The row name is attached to each check, since a failure inside the loop would not
        // otherwise tell which case broke.
        EXPECT_EQ(f.infoText, QString::fromUtf8(r.infoText)) << r.name;
        EXPECT_EQ(f.helpText, QString::fromUtf8(r.helpText)) << r.name;
        EXPECT_EQ(f.helpEnabled, r.helpEnabled) << r.name;
        EXPECT_EQ(f.siteLink, r.link) << r.name;
    }
}

// Outer blanks and a closing slash are trimmed and a port is kept. A refused value gives an empty
// string, the same result as no value at all, so callers need only test for empty.
TEST(About, MakerSiteIsAnHttpsHostOnly)
{
    struct Row {
        const char *value, *want;
    };
    const Row rows[] = {
        {"", ""},
        {"https://maker.example", "https://maker.example"},
        {"  https://maker.example/  ", "https://maker.example"},
        {"https://maker.example:8443", "https://maker.example:8443"},
        {"http://maker.example", ""},
        {"file:///etc/passwd", ""},
        {"https://user:pw@maker.example", ""},
        {"https://maker.example/page?x=1", ""},
        {"https://maker.example/#a", ""},
        {"javascript:alert(1)", ""},
        {"maker.example", ""},
        {"https://", ""},
    };
    for (const Row &r : rows)
        EXPECT_EQ(Maker_SiteCheck(QString::fromUtf8(r.value)), QString::fromUtf8(r.want)) << r.value;

    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("qmplay.ini"));
    EXPECT_EQ(Maker_Site(ini), QString()); // no file
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Linux]\r\nMakerSite=https://maker.example\r\n");
    // Closing flushes the buffered text to disk before Maker_Site opens the same path.
    f.close();
    EXPECT_EQ(Maker_Site(ini), QStringLiteral("https://maker.example"));
}

// The language, startup, variant and about states outlive a single test, so SetUp puts the fields
// used here back to known values. Each test gets its own fixture and temporary folder, and starts
// without an ini file.
class AboutBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        lang().Sys_Lang[0] = 1033;
        lang().Sys_LangKey = QStringLiteral("01");
        mainwin::startup().Sys_IniPlay = dir.filePath(QStringLiteral("qmplay.ini"));
        mainwin::variant() = mainwin::VariantState{};
        about().Sys_AboutLine.clear();
    }
    // Opening for writing truncates, so each call replaces the whole file rather than adding to
    // it. A failed ASSERT leaves only this helper, not the calling test.
    void writeIni(const QByteArray &text)
    {
        QFile f(mainwin::startup().Sys_IniPlay);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QTemporaryDir dir;
};

// The version line is the label's final text after the splash and after an
// opening from the menus alike.
TEST_F(AboutBox, VersionLineTheSameAfterSplashAndMenu)
{
    // No ini file exists yet, so this pins the version line used without a configured one.
    EXPECT_TRUE(About_Show());
    EXPECT_EQ(about().Sys_AboutLine, QStringLiteral("V9.0"));
    About_Unload();

    writeIni("[About]\r\nAbout Copyright=V10.2\r\n01List1=Hello\r\n");
    ASSERT_TRUE(About_Show());
    EXPECT_EQ(about().Sys_AboutLine, QStringLiteral("V10.2"));
    About_Unload();
    // Emptied so that the line read in the callback must come from the second opening, not from
    // the splash before it.
    about().Sys_AboutLine.clear();

    QString line;
    QString second;
    // Runs while the box is up, and its click on the button ends the showing. The values are kept
    // in locals and compared afterwards; were the callback never called, they would stay empty and
    // the checks would fail.
    about().Shown = [&](QM_About &box) {
        line = about().Sys_AboutLine;
        second = box.LabelInfo(1)->text();
        EXPECT_EQ(box.LabelInfo(0)->text(), QM_ProPlay_Lang_Text(42));
        box.SSCmdOk(0)->click(); // fades, then closes
    };
    IDD_QM_About_Show();
    // The callback refers to this test's locals and must not outlive them in the shared state.
    about().Shown = nullptr;
    EXPECT_EQ(line, QStringLiteral("V10.2"));
    EXPECT_EQ(second, QStringLiteral("Hello"));
}

// Goes through three settings: no site, a plain http site and an https site. Only the last may
// lead to an opened address.
TEST_F(AboutBox, VersionLabelOpensOnlyAConfiguredSite)
{
    std::vector<QUrl> opened;
    // Records the addresses in place of opening them, so the test can count them.
    about().Open_Url = [&](const QUrl &u) { opened.push_back(u); };
    auto clickLabel = [](QM_About &box) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        // A click needs both events inside the label. The release reports no button held, as that
        // argument gives the state after the event.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(box.LabList(), &press);
        QCoreApplication::sendEvent(box.LabList(), &release);
    };
    {
        // Each box lives in its own block, so it is destroyed before the ini file changes and the
        // next one is built from the new text.
        QM_About box;
        EXPECT_FALSE(box.face().infoText.contains(QStringLiteral("https")));
        clickLabel(box);
    }
    EXPECT_TRUE(opened.empty());

    writeIni("[Linux]\r\nMakerSite=http://plain.example\r\n");
    {
        QM_About box;
        clickLabel(box);
    }
    EXPECT_TRUE(opened.empty());

    writeIni("[Linux]\r\nMakerSite=https://maker.example\r\n");
    {
        QM_About box;
        EXPECT_TRUE(box.TextInfo()->toPlainText().contains(QStringLiteral("https://maker.example")));
        clickLabel(box);
    }
    // Stops the test here on a wrong count, because the next line reads element 0.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://maker.example")));
    about().Open_Url = nullptr;
}

} // namespace
