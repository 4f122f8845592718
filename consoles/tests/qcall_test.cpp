// The queue-calling console without its window: what it writes into the INI
// file and what the screens' text-field reader then shows, the field count
// and Enter, the clear button, the settings frame behind its password, the
// test button, the close while playing, a write the platform refuses, the
// place at opening and the INI source over the main configuration's exit
// and start.

#include "consoles/queuecall.h"

#include "layout/layoutmodel.h"
#include "mainwin/columns.h"
#include "mainwin/config.h"
#include "mainwin/shutdown.h"
#include "platform/codepage.h"
#include "platform/context.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "services/runlog.h"
#include "services/textfields.h"
#include "tests/support/testsupport.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace qm;
using namespace qm::consoles;

namespace {

// Drives the console's functions directly, with a temporary folder as the program folder and
// lambdas in place of boxes, questions and focus. A test stores the place text through settings(),
// which also reloads the console, then types, presses Enter or clicks, and checks the console's
// state, the INI file and what the lambdas recorded. The state is global (queueCall(),
// mainwin::cfg(), layout(), textFields(), msgBox(), sys()), so order matters: the screen and its
// folder have to be set before settings(), because the reload resolves a bare file name against
// them.
struct Shown {
    QString text;
    int32_t style = 0;
};

// The hooks set in SetUp capture this fixture and stay in global objects, so they hold only for
// the running test; SetUp installs them anew for the next one.
class QueueCall : public ::testing::Test {
protected:
    // Removed with its content when the fixture is destroyed, so a test starts without a
    // calls.ini.
    QTemporaryDir dir;
    QString folder;              // the current screen's data folder
    std::vector<Shown> boxes;    // the console's own boxes
    std::vector<QString> errors; // the program's message box
    // Fields the console asked to focus, in order of asking.
    std::vector<int> focused;
    // Read when the question comes up, so a test can change the answer between two clicks.
    bool answerYes = false;

    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works without its
        // folder.
        ASSERT_TRUE(dir.isValid());
        // The closing slash matters: tests append the file name to folder directly.
        folder = dir.path() + QStringLiteral("/screen1/");
        ASSERT_TRUE(QDir().mkpath(folder));
        path::setAppPath(dir.path() + u'/');
        // Code page 936 is GBK; the byte checks on the INI file depend on it.
        ASSERT_TRUE(cp::setCodePage(936));
        layout().Cur_Screen = 1;
        layout().Screen_Path[1] = folder;
        // The text-field reader asks for a folder through its own hook. Answering with the same
        // folder lets a bare "calls.ini" mean the file the console writes.
        textFields().Screen_Path = [this](int16_t) { return folder; };
        QueueCallView &v = queueCall().view;
        v.Box = [this](const QString &t, int32_t style, const QString &) { boxes.push_back({t, style}); };
        v.Ask_YesNo = [this](const QString &, const QString &) { return answerYes; };
        v.Focus_Field = [this](int f) { focused.push_back(f); };
        // A separate list from boxes: a refused write is reported here, the test button's result
        // there.
        msgBox().show = [this](const QString &t, const QString &, int32_t) { errors.push_back(t); };
    }

    // The place text: count index, Enter column and the INI source.
    static void settings(const QString &count, const QString &enter, const QString &source)
    {
        // Blank columns stand for values never stored. The string has to keep exactly this width,
        // because the source begins right behind it.
        QString pt(mainwin::Opt_PlaceText_Width, u' ');
        col::put(pt, QueueCall_CountCol, 2, count);
        col::put(pt, QueueCall_EnterCol, 1, enter);
        mainwin::cfg().Opt_PlaceText = pt + source;
        // The reload takes the count, the Enter mode and the INI path from the text just stored;
        // without it the console would go on with the earlier ones.
        QueueCall_ListUpDn();
    }

    static QString source(const QString &file = QStringLiteral("calls.ini"))
    {
        return QueueCall_Source(file, QStringLiteral("Queue"), QStringLiteral("No"));
    }

    // Types into a field and leaves it.
    static bool type(int field, const QString &text)
    {
        // The change has to come first: leaving a field writes it only if its text was changed.
        // The result is false when the write was refused.
        QueueCall_TextChange(field, text);
        return QueueCall_LostFocus(field);
    }

    QString value(const QString &key, const QString &def = QStringLiteral("<missing>"))
    {
        // The default makes a missing key differ from a key with an empty value. This reads screen
        // 1's file whatever path the console holds.
        return ini::getString(folder + QStringLiteral("calls.ini"), QStringLiteral("Queue"), key, def);
    }

    // What a text-field item with the console's source and this text shows.
    static QString fieldShows(const QString &text)
    {
        // The reader takes a text with two columns in front and hands it back without them, so the
        // expected strings lack the "18".
        QString t = QStringLiteral("18") + text;
        // A fixed date and time keep the result independent of the clock.
        QM_ProPlay_Text_Tag_Deal(1, t, QDateTime(QDate(2026, 1, 1), QTime(12, 0)), source());
        return t;
    }
};

TEST_F(QueueCall, AFieldIsReadBackByTheTextFieldReaderFromAGbkFile)
{
    // Index 07 means eight fields, so field 5 is in use.
    settings(QStringLiteral("07"), QStringLiteral("0"), source());
    EXPECT_EQ(queueCall().Number_IniPath, folder + QStringLiteral("calls.ini"));
    const QString called = QStringLiteral("王五 A012");
    ASSERT_TRUE(type(5, called));
    // The file holds the value in the ANSI code page (GBK), not in UTF-8.
    const QByteArray bytes = test::readFile(folder + QStringLiteral("calls.ini"));
    EXPECT_TRUE(bytes.contains(QByteArray("No5=") + cp::toAnsi(called))) << bytes.toStdString();
    // The bytes are spelled out as well, so the check does not rest on cp::toAnsi alone, which the
    // line before uses on its expected side.
    EXPECT_TRUE(bytes.contains(QByteArray("\xCD\xF5\xCE\xE5"))) << "王五 in GBK";
    // The tag's number is the key's number: #IN05 reads No5, which is field 5 counted from 0.
    EXPECT_EQ(fieldShows(QStringLiteral("Now: #IN05")), QStringLiteral("Now: ") + called);

    // A field left without a change writes nothing.
    EXPECT_TRUE(QueueCall_LostFocus(1));
    EXPECT_EQ(value(QStringLiteral("No1")), QStringLiteral("<missing>"));
    // A tag whose key is missing shows as nothing; the tag itself does not stay in the text.
    EXPECT_EQ(fieldShows(QStringLiteral("#IN01")), QString());
    ASSERT_TRUE(type(1, QStringLiteral("17")));
    // Both tags are replaced in one pass and the character between them stays.
    EXPECT_EQ(fieldShows(QStringLiteral("#IN01|#IN05")), QStringLiteral("17|") + called);
}

TEST_F(QueueCall, ABareFileNameStaysInTheFolderOfTheScreenCurrentAtTheReload)
{
    settings(QStringLiteral("01"), QStringLiteral("0"), source());
    const QString other = dir.path() + QStringLiteral("/screen2/");
    ASSERT_TRUE(QDir().mkpath(other));
    layout().Screen_Path[2] = other;
    // The screen changes without a reload, so the path resolved by settings() for screen 1 is
    // still in force.
    layout().Cur_Screen = 2;
    ASSERT_TRUE(type(0, QStringLiteral("x")));
    EXPECT_EQ(value(QStringLiteral("No0")), QStringLiteral("x")) << "still screen 1's folder";
    // Part 0 is the file. Storing it resolves the path again, here to screen 2, although the name
    // is the same as before.
    QueueCall_TextMode(0, QStringLiteral("calls.ini"));
    EXPECT_EQ(queueCall().Number_IniPath, other + QStringLiteral("calls.ini"));
    // A path with a folder is taken as it stands.
    QueueCall_TextMode(0, folder + QStringLiteral("calls.ini"));
    EXPECT_EQ(queueCall().Number_IniPath, folder + QStringLiteral("calls.ini"));
}

TEST_F(QueueCall, TheStoredCountIndexChoosesTheFieldsInUse)
{
    // The count is the stored index plus one: "02" gives three fields. An index outside 0 to 7, or
    // a blank, falls back to index 0 and one field.
    struct Case {
        const char *name;
        QString stored;
        int count;
    } cases[] = {
        {"nine", QStringLiteral("09"), 1},  {"minus one", QStringLiteral("-1"), 1},
        {"blank", QStringLiteral("  "), 1}, {"two", QStringLiteral("02"), 3},
        {"seven", QStringLiteral("07"), 8},
    };
    for (const Case &c : cases) {
        // Filled beforehand, so that the empty text after the reload is the reload's doing.
        queueCall().Field_Text[0] = QStringLiteral("old");
        settings(c.stored, QStringLiteral("0"), source());
        EXPECT_EQ(queueCall().Number_Count, c.count) << c.name;
        EXPECT_EQ(queueCall().Count_Index, c.count - 1) << c.name;
        EXPECT_TRUE(queueCall().Field_Text[0].isEmpty()) << c.name << ": the reload empties the fields";
    }
    // The count list writes its index back; the texts stay.
    queueCall().Field_Text[0] = QStringLiteral("A1");
    // Index 4 is stored as "04" and gives five fields. Unlike settings(), this does not reload, so
    // typed texts are kept.
    QueueCall_ComboMode(4);
    EXPECT_EQ(col::get(mainwin::cfg().Opt_PlaceText, QueueCall_CountCol, 2), QStringLiteral("04"));
    EXPECT_EQ(queueCall().Number_Count, 5);
    EXPECT_EQ(queueCall().Field_Text[0], QStringLiteral("A1"));
}

TEST_F(QueueCall, EnterWritesAndMovesOnWrappingToTheFirstField)
{
    // Index 02 puts fields 0 to 2 in use. With "0" in the Enter column, Enter in field 2 goes on
    // to field 0; with "1" it stays where it is.
    struct Case {
        const char *name;
        QString enterColumn;
        int field, next;
    } cases[] = {
        {"first to second", QStringLiteral("0"), 0, 1},
        {"last in use wraps", QStringLiteral("0"), 2, 0},
        {"enter not next stays", QStringLiteral("1"), 2, 2},
        {"enter not next on the first", QStringLiteral("1"), 0, 0},
    };
    for (const Case &c : cases) {
        settings(QStringLiteral("02"), c.enterColumn, source());
        // The list would otherwise still hold the focus of the case before.
        focused.clear();
        const QString typed = QStringLiteral("B%1").arg(c.field);
        QueueCall_TextChange(c.field, typed);
        EXPECT_EQ(QueueCall_Enter(c.field), c.next) << c.name;
        EXPECT_EQ(focused, std::vector<int>{c.next}) << c.name;
        // The focus hook here just records and no LostFocus follows, so the value can be in the
        // file only if Enter itself wrote it.
        EXPECT_EQ(value(QStringLiteral("No%1").arg(c.field)), typed) << c.name;
    }
    // The box writes column 14.
    QueueCall_CheckMode(true);
    EXPECT_EQ(col::get(mainwin::cfg().Opt_PlaceText, QueueCall_EnterCol, 1), QStringLiteral("1"));
    // The box takes effect at once, without a reload: before it, Enter in field 1 would have gone
    // to field 2.
    EXPECT_EQ(QueueCall_Enter(1), 1);
}

TEST_F(QueueCall, ClearAnsweredYesWritesExactlyTheFieldsInUse)
{
    // Eight fields in use, so that all of them get a text and a key before the count is cut.
    settings(QStringLiteral("07"), QStringLiteral("0"), source());
    for (int i = 0; i < QueueCall_Fields; ++i)
        ASSERT_TRUE(type(i, QStringLiteral("v%1").arg(i)));
    // Now fields 0 to 2 are in use; 3 to 7 keep their texts and keys, and the clear must not touch
    // them.
    QueueCall_ComboMode(2);

    // Answering No has to leave both the text and the file as they were.
    answerYes = false;
    QueueCall_Toolbar(1);
    EXPECT_EQ(queueCall().Field_Text[0], QStringLiteral("v0"));
    EXPECT_EQ(value(QStringLiteral("No0")), QStringLiteral("v0"));

    answerYes = true;
    QueueCall_Toolbar(1);
    for (int i = 0; i < QueueCall_Fields; ++i) {
        const QString key = QStringLiteral("No%1").arg(i);
        // A cleared key is there with an empty value, not deleted.
        EXPECT_EQ(value(key), i < 3 ? QString() : QStringLiteral("v%1").arg(i)) << key.toStdString();
        EXPECT_EQ(queueCall().Field_Text[size_t(i)].isEmpty(), i < 3) << i;
    }
    // In the raw file the cleared line ends right behind its equals sign.
    EXPECT_TRUE(test::readFile(folder + QStringLiteral("calls.ini")).contains("No2=\r\n"));
}

TEST_F(QueueCall, CloseIsRefusedWhileTheScreensPlay)
{
    // Either flag alone is enough to refuse the close.
    struct Case {
        const char *name;
        int16_t showing, state;
        bool closes;
    } cases[] = {
        {"play-out", 1, 0, false},
        {"playing", 0, 1, false},
        {"stopped", 0, 0, true},
    };
    for (const Case &c : cases) {
        mainwin::ConfigState &cfg = mainwin::cfg();
        // Entry 2 of these arrays belongs to this console. It is set again for each case, because
        // the closing case changes it.
        cfg.Opt_PlayShow[2] = 1;
        cfg.Opt_PlayLeft[2] = cfg.Opt_PlayTop[2] = 0;
        sys().Play_Showing = c.showing;
        sys().Play_State = c.state;
        // The caller passes the window's place. It is stored, and the show flag cleared, only when
        // the close goes ahead; a refused close changes nothing.
        EXPECT_EQ(QueueCall_CloseAsked(QPoint(120, 340)), c.closes) << c.name;
        EXPECT_EQ(cfg.Opt_PlayShow[2], c.closes ? 0 : 1) << c.name;
        EXPECT_EQ(cfg.Opt_PlayLeft[2], c.closes ? 120 : 0) << c.name;
        EXPECT_EQ(cfg.Opt_PlayTop[2], c.closes ? 340 : 0) << c.name;
    }
}

TEST_F(QueueCall, ARefusedWriteIsReportedOnceAndInTheRunLog)
{
    // Nothing can be created in a folder that does not exist, so a write to this path fails for
    // any user.
    const QString missing = dir.path() + QStringLiteral("/no such folder/calls.ini");
    settings(QStringLiteral("02"), QStringLiteral("0"), source(missing));
    // All three writes return false, but only the first raises a box, which is why the message
    // names No0 and not No1.
    EXPECT_FALSE(type(0, QStringLiteral("1")));
    EXPECT_FALSE(type(1, QStringLiteral("2")));
    EXPECT_FALSE(type(0, QStringLiteral("3")));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].contains(missing)) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("No0")));
    const QByteArray log = test::readFile(QM_RunLog_Path(QDate::currentDate().year()));
    // The log is searched for the path in ANSI bytes, and one hit shows that the later refusals
    // were not logged again.
    EXPECT_EQ(log.count(cp::toAnsi(missing)), 1) << log.toStdString();

    // A good file: written, silently; a new refusal is reported again.
    QueueCall_TextMode(0, QStringLiteral("calls.ini"));
    EXPECT_TRUE(type(2, QStringLiteral("4")));
    EXPECT_EQ(value(QStringLiteral("No2")), QStringLiteral("4"));
    EXPECT_EQ(errors.size(), 1u);
    // Without a file name a write is refused as well, and this counts as a new refusal with its
    // own box.
    QueueCall_TextMode(0, QString());
    EXPECT_FALSE(type(2, QStringLiteral("5")));
    EXPECT_EQ(errors.size(), 2u) << "no file named";
}

TEST_F(QueueCall, TheTestShowsTheValueOfTheFirstKey)
{
    settings(QStringLiteral("02"), QStringLiteral("0"), source());
    // Command 2 is the test button. No key has been written yet, so it warns instead of showing a
    // value.
    QueueCall_Command(2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].style, MB_Warning);
    EXPECT_EQ(boxes[0].text, QM_ProPlay_Lang_Text(2807));
    ASSERT_TRUE(type(0, QStringLiteral("A-105")));
    QueueCall_Command(2);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].style, MB_Information);
    // The box names the key together with its value, so the operator sees where the value came
    // from.
    EXPECT_TRUE(boxes[1].text.contains(QStringLiteral("A-105"))) << boxes[1].text.toStdString();
    EXPECT_TRUE(boxes[1].text.contains(QStringLiteral("No0")));
}

TEST_F(QueueCall, TheSettingsFrameOpensOnlyAfterTheFirstLevelPassword)
{
    std::vector<std::pair<int16_t, int16_t>> asked;
    int16_t answer = 0;
    // Captured by reference: changing answer between clicks changes the reply. 0 refuses, 1
    // grants.
    msgBox().PassUser_Ask = [&](int16_t level, int16_t action) {
        asked.emplace_back(level, action);
        return answer;
    };
    QueueCall_Toolbar(3);
    EXPECT_FALSE(queueCall().Frame_Shown);
    answer = 1;
    QueueCall_Toolbar(3);
    EXPECT_TRUE(queueCall().Frame_Shown);
    QueueCall_Toolbar(3);
    EXPECT_FALSE(queueCall().Frame_Shown);
    // Three clicks gave three questions, so hiding the frame asks for the password too.
    EXPECT_EQ(asked, (std::vector<std::pair<int16_t, int16_t>>(3, {0, 0})));
}

TEST_F(QueueCall, ViewStartsTheTextEditorWithThePathAsOneArgument)
{
    // Blanks, a semicolon, a dollar sign and backquotes would be split or expanded by a shell; the
    // name has to reach the editor unchanged.
    const QString odd = QStringLiteral("calls; rm -rf $HOME `x`.ini");
    settings(QStringLiteral("00"), QStringLiteral("0"), source(odd));
    QStringList got;
    queueCall().hooks.Process_Start = [&](const QString &program, const QStringList &args) {
        got = QStringList{program} + args;
        // A process number other than 0 stands for a started program, so no box may follow.
        return int64_t(4242);
    };
    QueueCall_Command(1);
    // The program and at least one argument. Which editor it is stays open; only the last argument
    // is fixed.
    ASSERT_GE(got.size(), 2);
    EXPECT_EQ(got.last(), folder + odd);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(QueueCall, ThePlaceAtOpeningIsDefaultedWhenOffTheScreen)
{
    const QSize screen(1920, 1080);
    // The default place is centred across the screen, with the lower edge 50 pixels above the
    // bottom.
    const int centred = (1920 - QueueCall_Width) / 2, bottom = 1080 - QueueCall_Height - 50;
    // Left and top are judged separately: one can fall back while the other is kept. A stored 0
    // counts as no place. At -QueueCall_Width the window is wholly off the screen; one pixel
    // further right a single column shows, and the place stays.
    struct Case {
        const char *name;
        int left, top;
        QPoint at;
    } cases[] = {
        {"stored", 300, 200, {300, 200}},
        {"zero", 0, 0, {centred, bottom}},
        {"left of the screen", -QueueCall_Width, 100, {centred, 100}},
        {"partly left", -QueueCall_Width + 1, 100, {-QueueCall_Width + 1, 100}},
        {"beyond the width", 1920, 1080, {centred, bottom}},
        {"above the screen", 10, -QueueCall_Height, {10, bottom}},
    };
    for (const Case &c : cases) {
        mainwin::cfg().Opt_PlayLeft[2] = c.left;
        mainwin::cfg().Opt_PlayTop[2] = c.top;
        EXPECT_EQ(QueueCall_OpenPlace(screen), c.at) << c.name;
        // The corrected place is also written back to the configuration.
        EXPECT_EQ(QPoint(mainwin::cfg().Opt_PlayLeft[2], mainwin::cfg().Opt_PlayTop[2]), c.at) << c.name;
    }
}

TEST_F(QueueCall, F12TucksTheWindowAwayAtTheBottomAndBringsItBack)
{
    // 1000 and 500 twips: 66 and 33 pixels above the screen's bottom.
    EXPECT_EQ(QueueCall_F12(400, 1080), 1080 - 33);
    // The second press returns the top of 400 that the first one saved, so these calls depend on
    // their order.
    EXPECT_EQ(QueueCall_F12(1080 - 33, 1080), 400);
    EXPECT_EQ(QueueCall_F12(1080 - 66, 1080), 400) << "already low: back to the saved top";
    // The limit is 66 pixels: a top of 1014 counts as tucked away, 1013 does not and goes down to
    // 1047.
    EXPECT_EQ(QueueCall_F12(1080 - 67, 1080), 1080 - 33);
}

TEST_F(QueueCall, TheSourceOutlivesTheExitAndTheNextStart)
{
    // Starts with no source, so the parts read back later can only come from the three TextMode
    // calls: file, section, key.
    settings(QStringLiteral("03"), QStringLiteral("1"), QString());
    QueueCall_TextMode(0, QStringLiteral("calls.ini"));
    QueueCall_TextMode(1, QStringLiteral("Hall 2"));
    QueueCall_TextMode(2, QStringLiteral("Win"));
    mainwin::cfg().Opt_PlayShow[2] = 1;
    mainwin::cfg().Opt_PlayLeft[2] = 77;
    // The order of an exit: the places are copied first, then the configuration is turned into
    // bytes.
    mainwin::Exit_Places_Copy();
    const QByteArray bytes = mainwin::QM_Config_Bytes();

    // Drops the program's state, so whatever is found afterwards came out of the bytes. The screen
    // and its folder are lost too and are set again before the reload.
    ctx().reset();
    ASSERT_TRUE(mainwin::QM_Config_ReadBytes(bytes, QStringLiteral("qmconfig.cfg")));
    mainwin::QM_Config_Options_Apply(1, false, 1920, 1080);
    EXPECT_EQ(mainwin::cfg().Opt_PlayShow[2], 1);
    EXPECT_EQ(mainwin::cfg().Opt_PlayLeft[2], 77);
    layout().Cur_Screen = 1;
    layout().Screen_Path[1] = folder;
    QueueCall_ListUpDn();
    const TextFieldState &tf = textFields();
    EXPECT_EQ(tf.IniDef_File[1], QStringLiteral("calls.ini"));
    EXPECT_EQ(tf.IniDef_Section[1], QStringLiteral("Hall 2"));
    EXPECT_EQ(tf.IniDef_Key[1], QStringLiteral("Win"));
    EXPECT_EQ(queueCall().Number_Count, 4);
    EXPECT_TRUE(queueCall().Enter_Stays);
    EXPECT_EQ(queueCall().Number_IniPath, folder + QStringLiteral("calls.ini"));
}

TEST_F(QueueCall, ASourceWithoutItsThreeSeparatorsKeepsTheParts)
{
    // Loads one complete source first; its parts are what the broken ones below must leave
    // standing.
    settings(QStringLiteral("00"), QStringLiteral("0"), source());
    struct Case {
        const char *name;
        QString behind;
    } cases[] = {
        {"nothing", QString()},
        {"file only", QStringLiteral("x.ini") + QChar(1)},
        {"out of order",
         QStringLiteral("a") + QChar(2) + QStringLiteral("b") + QChar(1) + QStringLiteral("c") + QChar(3)},
    };
    for (const Case &c : cases) {
        // A source counts only if characters 1, 2 and 3 are all there in rising order. Otherwise
        // none of it is taken, not even the x.ini of the second case.
        settings(QStringLiteral("00"), QStringLiteral("0"), c.behind);
        EXPECT_EQ(textFields().IniDef_File[1], QStringLiteral("calls.ini")) << c.name;
        EXPECT_EQ(textFields().IniDef_Key[1], QStringLiteral("No")) << c.name;
    }
    // Separators typed into a box cannot break the source.
    QueueCall_TextMode(1, QStringLiteral("Se") + QChar(3) + QStringLiteral("ction"));
    // Takes the stored source from behind the 50 place columns and loads it again. Had the typed
    // character 3 survived, it would have stood before character 2 and the source would have been
    // ignored.
    settings(QStringLiteral("00"), QStringLiteral("0"), mainwin::cfg().Opt_PlaceText.mid(50));
    EXPECT_EQ(textFields().IniDef_Section[1], QStringLiteral("Section"));
    EXPECT_EQ(textFields().IniDef_Key[1], QStringLiteral("No"));
}

} // namespace
