/*
 * Tests how a file name becomes a call of an outside program: the name is resolved to a path, a
 * settings key gives the command line, and then either the program starts or a message box
 * appears. SetUp fills the shared layout with a current screen, page and window and replaces the
 * process start with a recorder, so the tests compare recorded starts and shown boxes. One test
 * clears that hook and runs a shell script to see the real arguments. Layout, settings and hooks
 * must be in place before the function under test is called.
 */
#include "mainwin/exteditors.h"

#include "layout/layoutmodel.h"
#include "mainwin/tests/mainwin_support.h"
#include "platform/ini.h"
#include "services/lang.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QThread>
#include <QtEndian>

#include <optional>
#include <vector>

using namespace qm;
using namespace qm::mainwin;
using qm::test::readFile;
using qm::test::writeFile;

namespace {

struct Started {
    QString program;
    QStringList arguments;
};

// Keeps two screen folders apart: the program folder belongs to screen 1 and a subfolder to the
// current screen 2. A file that lands in the wrong one of the two therefore shows up in the path
// comparisons.
class ExtEditors : public test::MainwinTest {
protected:
    void SetUp() override
    {
        MainwinTest::SetUp();
        // The box texts are compared literally further down, so the language must be fixed before
        // a test runs.
        lang().Sys_Lang[0] = 1033; // English texts
        // absolutePath() gives no trailing slash for a normal folder; it is added here so that
        // tests can append a bare file name.
        app = QDir(dir.path()).absolutePath() + u'/';
        screen2 = app + QStringLiteral("screen two/");
        ASSERT_TRUE(QDir().mkpath(screen2));
        LayoutState &st = layout();
        st.Screen_Count = 2;
        st.Screen_Path[1] = app;
        st.Screen_Path[2] = screen2;
        st.Cur_Screen = 2;
        st.Cur_Page = 1;
        st.Cur_Win = 3;
        setWindow(37, 5);
        // The lambda reads startResult at the time of the call, so a test can change the outcome
        // after SetUp.
        extEditorHooks().Process_Start = [this](const QString &program, const QStringList &args) -> int64_t {
            started.push_back({program, args});
            return startResult;
        };
    }

    // Writes the size into the record that SetUp made current: page 1, screen 2, window 3. If the
    // Cur_ values in SetUp change, these indexes must change with them.
    static void setWindow(int w, int h)
    {
        PageRecord &rec = layout().Page_Rec(1, 2);
        rec.WinWidth(3) = w;
        rec.WinHeight(3) = h;
    }
    // A failed ASSERT leaves only this helper, not the calling test, which then goes on without
    // the key.
    void setKey(const QString &key, const QString &value)
    {
        ASSERT_TRUE(ini::writeString(Lang_IniPlayPath(), QStringLiteral("Linux"), key, value));
    }
    // Uses EXPECT because ASSERT needs a function returning void. The path comes back so that a
    // test can create a file and keep its expected name in one step.
    QString make(const QString &path, const QByteArray &bytes = "x")
    {
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }
    // Joins the box texts for failure messages, so that an unexpected box shows what it said.
    QString shownTexts() const
    {
        QStringList l;
        for (const test::ShownBox &b : boxes)
            l << b.text;
        return l.join(u'|');
    }

    // Both end in a slash.
    QString app, screen2;
    std::vector<Started> started;
    // What the recorder returns as the result of a start: 0 is taken as a failed start and leads
    // to a box, the nonzero values used here as success.
    int64_t startResult = 4242;
};

struct PathCase {
    const char *name;
    ExtEditor kind;
    const char *file;
    const char *expected; // relative to screen 2's folder; "" dropped; "=" the name as given
};

} // namespace

// None of the files named here is created, so the result rests on the name alone: its ending
// decides whether it is accepted, and the current screen's folder is put before a relative name.
TEST_F(ExtEditors, FilePathsByKindAndEnding)
{
    // The ending rule differs by kind: "mybmp" passes for a picture because no dot is required,
    // while "wdoc" is refused for a document.
    const std::vector<PathCase> cases = {
        {"a bare picture name lies in the current screen's folder", ExtEditor::Picture, "a.bmp", "a.bmp"},
        {"endings in any case", ExtEditor::Picture, "b.JpG", "b.JpG"},
        {"gif", ExtEditor::Picture, "c.gif", "c.gif"},
        {"jpeg is not a picture of the editor", ExtEditor::Picture, "d.jpeg", ""},
        {"nor png", ExtEditor::Picture, "d.png", ""},
        {"a picture ending without a dot counts", ExtEditor::Picture, "mybmp", "mybmp"},
        {"a relative path with folders, Windows separators", ExtEditor::Picture, "pics\\e.bmp", "pics/e.bmp"},
        {"no name: a new file", ExtEditor::Picture, "", ""},
        {"text", ExtEditor::Text, "notes.TXT", "notes.TXT"},
        {"a log is no text of the editor", ExtEditor::Text, "notes.log", ""},
        {"docx", ExtEditor::Word, "w.docx", "w.docx"},
        {"doc", ExtEditor::Word, "w.doc", "w.doc"},
        {"rtf", ExtEditor::Word, "w.Rtf", "w.Rtf"},
        {"a doc ending needs its dot", ExtEditor::Word, "wdoc", ""},
        {"xlsx", ExtEditor::Excel, "x.xlsx", "x.xlsx"},
        {"xlt", ExtEditor::Excel, "x.xlt", "x.xlt"},
        {"a macro workbook opens a new workbook", ExtEditor::Excel, "x.xlsm", ""},
        {"pptx", ExtEditor::Point, "p.pptx", "p.pptx"},
        {"pre", ExtEditor::Point, "p.PRE", "p.PRE"},
        {"odp is not accepted", ExtEditor::Point, "p.odp", ""},
        {"mdb", ExtEditor::Access, "m.mdb", "m.mdb"},
        {"accdb is not accepted", ExtEditor::Access, "m.accdb", ""},
        {"an absolute path stays", ExtEditor::Picture, "/srv/pics/f.bmp", "="},
    };
    for (const PathCase &c : cases) {
        SCOPED_TRACE(c.name);
        // "=" must be tested first, since it is also a non-empty string. So "/srv/pics/f.bmp" is
        // expected unchanged, "pics\e.bmp" becomes the folder of screen 2 plus "pics/e.bmp", and
        // "d.png" gives an empty string.
        const QString want = QString::fromUtf8(c.expected) == u"=" ? QString::fromUtf8(c.file)
                             : *c.expected                         ? screen2 + QString::fromUtf8(c.expected)
                                                                   : QString();
        EXPECT_EQ(ExtEditor_FilePath(c.kind, QString::fromUtf8(c.file)), want);
    }
    // The folder is the current screen's: screen 1's for the same bare name.
    layout().Cur_Screen = 1;
    EXPECT_EQ(ExtEditor_FilePath(ExtEditor::Picture, QStringLiteral("a.bmp")), app + QStringLiteral("a.bmp"));
}

// The first list entry is the program, then come its own options, and the file is last. Word has
// no command of this sort and gives an empty list.
TEST_F(ExtEditors, CommandsFromTheSettingsOrXdgOpen)
{
    // Blanks, a semicolon, a command substitution, both kinds of quotes and an option-like part:
    // the name must come through as one unchanged list entry.
    const QString odd = screen2 + QStringLiteral("a b;$(touch x) 'q\" -c.bmp");
    struct Case {
        const char *name;
        ExtEditor kind;
        // nullopt leaves the key out of the settings file, while an empty QString writes it with
        // an empty value; both must lead to xdg-open.
        std::optional<QString> pictureKey, textKey;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"no key: xdg-open", ExtEditor::Picture, std::nullopt, std::nullopt, {"xdg-open", odd}},
        {"an empty key: xdg-open", ExtEditor::Picture, QString(), std::nullopt, {"xdg-open", odd}},
        {"blanks only: xdg-open", ExtEditor::Text, std::nullopt, QStringLiteral("   "), {"xdg-open", odd}},
        {"the picture editor's program",
         ExtEditor::Picture,
         QStringLiteral("gimp"),
         QStringLiteral("mousepad"),
         {"gimp", odd}},
        {"the text editor's program",
         ExtEditor::Text,
         QStringLiteral("gimp"),
         QStringLiteral("mousepad"),
         {"mousepad", odd}},
        {"a quoted program with options of its own",
         ExtEditor::Picture,
         QStringLiteral("\"/opt/My Paint/paint\" --new-window"),
         std::nullopt,
         {"/opt/My Paint/paint", "--new-window", odd}},
        {"the text editor's key leaves the picture editor alone",
         ExtEditor::Picture,
         std::nullopt,
         QStringLiteral("kate"),
         {"xdg-open", odd}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Keys of the previous case must go first. Otherwise the "gimp" of an earlier case would
        // still be set in the last one, which expects xdg-open.
        QFile::remove(Lang_IniPlayPath());
        if (c.pictureKey)
            setKey(QStringLiteral("PictureEditor"), *c.pictureKey);
        if (c.textKey)
            setKey(QStringLiteral("TextEditor"), *c.textKey);
        EXPECT_EQ(ExtEditor_Command(c.kind, odd), c.expected);
    }
    EXPECT_TRUE(ExtEditor_Command(ExtEditor::Word, odd).isEmpty());
}

TEST_F(ExtEditors, APictureOpensInTheEditorAsOneArgument)
{
    const QString pic = make(screen2 + QStringLiteral("my picture;rm -rf.bmp"));
    setKey(QStringLiteral("PictureEditor"), QStringLiteral("gimp"));
    MyPicture_List(QStringLiteral("my picture;rm -rf.bmp"));
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].program, QStringLiteral("gimp"));
    // The path contains at least three blanks, one of them in the folder "screen two", so
    // splitting it at blanks would give four or more arguments instead of one.
    EXPECT_EQ(started[0].arguments, QStringList{pic});
    EXPECT_TRUE(boxes.empty()) << shownTexts().toStdString();
    // The substitute drawing is made only when there is no usable picture name.
    EXPECT_FALSE(QFile::exists(app + QStringLiteral("Noname.bmp")));
}

// A missing name and a name with a refused ending take the same way: a new black 24-bit bitmap is
// written to the program folder and opened. Its size is that of the current window, with each side
// raised to at least 1, so 0 by -4 gives 1 by 1.
TEST_F(ExtEditors, WithoutAPictureTheBlackNonameOfTheWindowsSize)
{
    struct Case {
        const char *name;
        QString file;
        QSize window, picture;
    };
    const std::vector<Case> cases = {
        {"no file", QString(), QSize(37, 5), QSize(37, 5)},
        {"a png is no picture of the editor", QStringLiteral("shown.png"), QSize(8, 3), QSize(8, 3)},
        {"a window without a size gives one pixel", QString(), QSize(0, -4), QSize(1, 1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder's list lives as long as the fixture, so it is emptied for the check of
        // exactly one start per case.
        started.clear();
        // The last one is replaced, whatever it held.
        make(app + QStringLiteral("Noname.bmp"), "the user's last drawing");
        setWindow(c.window.width(), c.window.height());
        MyPicture_List(c.file);
        const QString noname = app + QStringLiteral("Noname.bmp");
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0].program, QStringLiteral("xdg-open"));
        EXPECT_EQ(started[0].arguments, QStringList{noname});
        const QByteArray bytes = readFile(noname);
        // 54 bytes are the 14-byte file header plus the 40-byte info header. The check also guards
        // the read at offset 28 below.
        ASSERT_GE(bytes.size(), 54);
        // Bitmap rows are padded to a multiple of 4 bytes. A width of 37 needs 111 bytes and takes
        // 112, so 5 rows give 54 + 560 = 614 bytes; a width of 1 takes 4, giving 58 in total.
        const int stride = (c.picture.width() * 3 + 3) / 4 * 4;
        EXPECT_EQ(bytes.size(), 54 + stride * c.picture.height());
        EXPECT_EQ(bytes.left(2), "BM");
        EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 28), 24) << "bits per pixel";
        const QImage img(noname);
        // An unreadable file gives a null image of size 0 by 0, so this stops the test before any
        // pixel is read.
        ASSERT_EQ(img.size(), c.picture);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                ASSERT_EQ(img.pixel(x, y), qRgb(0, 0, 0));
        EXPECT_TRUE(boxes.empty()) << shownTexts().toStdString();
    }
    EXPECT_FALSE(QFile::exists(screen2 + QStringLiteral("Noname.bmp"))) << "only in the program folder";
}

// The text counterpart: without a name, Noname.txt in the program folder is emptied and opened;
// with a name, the existing file is opened from the screen's folder.
TEST_F(ExtEditors, WithoutATextAnEmptyNoname)
{
    make(app + QStringLiteral("Noname.txt"), "old text");
    MyText_List(QString());
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].arguments, QStringList{app + QStringLiteral("Noname.txt")});
    // Tells an emptied file from a removed one, which the comparison of the contents alone might
    // not.
    EXPECT_TRUE(QFileInfo(app + QStringLiteral("Noname.txt")).isFile());
    EXPECT_EQ(readFile(app + QStringLiteral("Noname.txt")), QByteArray());

    started.clear();
    const QString txt = make(screen2 + QStringLiteral("news.txt"));
    setKey(QStringLiteral("TextEditor"), QStringLiteral("mousepad"));
    MyText_List(QStringLiteral("news.txt"));
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].program, QStringLiteral("mousepad"));
    EXPECT_EQ(started[0].arguments, QStringList{txt});
    EXPECT_TRUE(boxes.empty()) << shownTexts().toStdString();
}

// Four failures in turn: the file is missing or is a folder, the bitmap is too large, the program
// does not start, and the new file cannot be written. Boxes and recorded starts are cleared
// between steps where a later count depends on them.
TEST_F(ExtEditors, FailuresAreReportedAndNothingIsStarted)
{
    // A picture that is not there, or no file: text 221 and the path.
    MyPicture_List(QStringLiteral("gone.bmp"));
    // A folder whose name has an accepted ending: it passes the check of the name and must be
    // stopped by the check that it is a file.
    ASSERT_TRUE(QDir().mkpath(screen2 + QStringLiteral("folder.txt")));
    MyText_List(QStringLiteral("folder.txt"));
    EXPECT_TRUE(started.empty());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("open file error!\r\n") + screen2 + QStringLiteral("gone.bmp"));
    EXPECT_EQ(boxes[0].title, QStringLiteral("Error Prompt"));
    EXPECT_EQ(boxes[0].style, 48);
    EXPECT_EQ(boxes[1].text, QStringLiteral("open file error!\r\n") + screen2 + QStringLiteral("folder.txt"));

    // A window too large for a picture: no file, nothing started.
    boxes.clear();
    // At 3 bytes a pixel this would be 30,000,000,000 bytes, far more than the 32-bit size field
    // of a bitmap header can hold.
    setWindow(100000, 100000);
    MyPicture_List(QString());
    EXPECT_TRUE(started.empty());
    EXPECT_FALSE(QFile::exists(app + QStringLiteral("Noname.bmp")));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("100000"))) << boxes[0].text.toStdString();

    // The program did not start.
    boxes.clear();
    // Here the file exists and the start is attempted, so the box must name both the program and
    // the file.
    startResult = 0;
    setKey(QStringLiteral("PictureEditor"), QStringLiteral("no-such-paint"));
    const QString pic = make(screen2 + QStringLiteral("a.bmp"));
    MyPicture_List(QStringLiteral("a.bmp"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              QStringLiteral("The program \"no-such-paint\" could not be started; the file was "
                             "not opened: ") +
                  pic);

    // The program folder refuses the new text file.
    boxes.clear();
    started.clear();
    startResult = 1;
    // This folder is never created, so the write of Noname.txt fails. The start must not follow,
    // although the recorder would report success again.
    path::setAppPath(app + QStringLiteral("missing folder"));
    MyText_List(QString());
    EXPECT_TRUE(started.empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("The new file could not be written")))
        << boxes[0].text.toStdString();
}

// Without an Office_Open hook the calls end in Command_NotYet with the command's name and index 0;
// once Office_Open is set, it receives the kind and the resolved path instead. The files do not
// exist, yet no box appears, so these commands leave that check to the receiver.
TEST_F(ExtEditors, OfficeProgramsGoToTheOfficeFamilyOrNotYet)
{
    std::vector<std::pair<std::string, int16_t>> notYet;
    extEditorHooks().Command_NotYet = [&](const char *array, int16_t index) {
        notYet.emplace_back(array, index);
    };
    MyWord_List(QStringLiteral("w.docx"));
    MyExcel_List(QString());
    MyPoint_List(QStringLiteral("p.pptx"));
    EXPECT_EQ(notYet, (std::vector<std::pair<std::string, int16_t>>{
                          {"MyWord_List", 0}, {"MyExcel_List", 0}, {"MyPoint_List", 0}}));
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(boxes.empty());

    std::vector<std::pair<ExtEditor, QString>> office;
    extEditorHooks().Office_Open = [&](ExtEditor k, const QString &f) { office.emplace_back(k, f); };
    MyWord_List(QStringLiteral("w.docx"));
    // The refused ending arrives as an empty path, the same as when no name is given.
    MyExcel_List(QStringLiteral("x.xlsm"));
    MyPoint_List(QStringLiteral("p.pptx"));
    EXPECT_EQ(office, (std::vector<std::pair<ExtEditor, QString>>{
                          {ExtEditor::Word, screen2 + QStringLiteral("w.docx")},
                          {ExtEditor::Excel, QString()},
                          {ExtEditor::Point, screen2 + QStringLiteral("p.pptx")}}));
    // Still the three entries from the first round: a call that reaches Office_Open does not also
    // report to Command_NotYet.
    EXPECT_EQ(notYet.size(), 3u);
}

// The path in the box is the screen's folder plus the name, so an empty name still shows the
// folder.
TEST_F(ExtEditors, DatabaseFilesSayOpenFileErrorAndThePath)
{
    MyAccess_List(QStringLiteral("data.mdb"));
    MyAccess_List(QString());
    EXPECT_TRUE(started.empty());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("open file error!\r\n") + screen2 + QStringLiteral("data.mdb"));
    EXPECT_EQ(boxes[0].style, 48);
    EXPECT_EQ(boxes[1].text, QStringLiteral("open file error!\r\n") + screen2);
}

// A stored entry may be a list separated by character 1. Then the first name is taken without its
// three leading digits: "002a.bmp", character 1, "b.bmp" gives "a.bmp". Without the separator the
// digits belong to the name, so "100 news.txt" stays whole.
TEST_F(ExtEditors, TheCurrentItemsFile)
{
    layout().Cur_File = 2;
    // A reference into the current page's record for file 2 of window 3, so each assignment in the
    // loop changes what the function reads.
    QString &path = layout().Page_Rec(1, 2).FilePath(itemSlot(2, 3));
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("news.txt"), QStringLiteral("news.txt")},
        {QStringLiteral("100 news.txt"), QStringLiteral("100 news.txt")},
        {QStringLiteral("002a.bmp") + QChar(1) + QStringLiteral("b.bmp"), QStringLiteral("a.bmp")},
        {QString(), QString()},
    };
    for (const auto &[stored, file] : cases) {
        path = stored;
        EXPECT_EQ(ExtEditor_ItemFile(), file) << stored.toStdString();
    }
    layout().Cur_Page = -1;
    EXPECT_EQ(ExtEditor_ItemFile(), QString());
}

TEST(ExtEditorWordPage, PageArithmetic)
{
    struct Case {
        const char *name;
        int w, h;
        const char *scale; // FileInfo columns 57-59
        char widthSwitch;  // column 51
        bool newDoc;
        bool setWidth;
        double widthCm, heightCm;
    };
    // At 200 %, 5 and 21 pixels become 2.5 and 10.5 and round to the even 2 and 10. A height of 5
    // pixels would be 0.132 cm and is raised to 0.26.
    const std::vector<Case> cases = {
        {"320 x 96 at 100 %, new", 320, 96, "100", ' ', true, true, 8.4666752, 2.54000256},
        {"5 pixels high: the least height", 320, 5, "100", ' ', true, true, 8.4666752, 0.26},
        {"existing, width switch off: its width stays", 320, 96, "100", ' ', false, false, 8.4666752,
         2.54000256},
        {"existing, width switch on", 320, 96, "100", '1', false, true, 8.4666752, 2.54000256},
        {"shown at 50 %: twice the pixels", 160, 48, "050", ' ', true, true, 8.4666752, 2.54000256},
        {"scale 0 counts as 100", 320, 96, "000", ' ', true, true, 8.4666752, 2.54000256},
        {"no scale counts as 100", 320, 96, "   ", ' ', true, true, 8.4666752, 2.54000256},
        {"halves round to even", 5, 21, "200", ' ', true, true, 2 * 0.02645836, 10 * 0.02645836},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Blank columns mean that nothing is set; only the scale and the width switch are then
        // filled in.
        QString info(200, u' ');
        setColumns(info, 57, 3, QString::fromLatin1(c.scale));
        setColumns(info, 51, 1, QString(QChar::fromLatin1(c.widthSwitch)));
        const WordPage p = MyWord_Page(c.w, c.h, info, c.newDoc);
        EXPECT_EQ(p.setWidth, c.setWidth);
        EXPECT_NEAR(p.widthCm, c.widthCm, 1e-9);
        EXPECT_NEAR(p.heightCm, c.heightCm, 1e-9);
    }
}

TEST_F(ExtEditors, TheRealStartHandsThePathOverAsOneArgument)
{
    // A stand-in editor that writes each argument it receives on a line.
    extEditorHooks().Process_Start = nullptr;
    const QString out = app + QStringLiteral("args.txt");
    const QString editor = app + QStringLiteral("editor.sh");
    // printf repeats its format for each argument, giving one line apiece. The output goes to a
    // temporary name and is then renamed, so the waiting loop below cannot see a half-written
    // file.
    make(editor, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.tmp\"; mv \"$0.tmp\" \"" + out.toUtf8() + "\"\n");
    QFile::setPermissions(editor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The quotes keep the script's path together even if the temporary folder's name has blanks;
    // --one stays an option of its own.
    setKey(QStringLiteral("TextEditor"), QStringLiteral("\"") + editor + QStringLiteral("\" --one"));
    const QString txt = make(screen2 + QStringLiteral("a b $(touch pwned) `x`.txt"));
    MyText_List(QStringLiteral("a b $(touch pwned) `x`.txt"));
    QElapsedTimer t;
    t.start();
    // The editor runs on its own after MyText_List returns, so the test polls for the result, for
    // up to 20 seconds.
    while (!QFile::exists(out) && t.elapsed() < 20000)
        QThread::msleep(20);
    EXPECT_TRUE(boxes.empty()) << shownTexts().toStdString();
    // Exactly two lines: the option, then the whole path with its blanks, dollar sign and
    // backquotes unchanged.
    EXPECT_EQ(QString::fromUtf8(readFile(out)), QStringLiteral("--one\n") + txt + u'\n');
    // If a shell had expanded the name, touch would have left a file "pwned" in its working
    // folder.
    EXPECT_FALSE(QFile::exists(app + QStringLiteral("pwned")));
    EXPECT_FALSE(QFile::exists(screen2 + QStringLiteral("pwned")));
}
