// The colour picker on a virtual X display (Xvfb started by the test), driven
// by qm_colorpick_drive as a user would: a swatch, a gradient shape, Enter,
// Esc, another window taking the activation, the custom colour, the screen's
// corner and a second request while the picker is open.

#include "editor/text/colorpick.h"
#include "services/lang.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>

#include "tests/support/virtualdisplay.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::editor::color;

namespace {

// What the drive printed: the first word of each line and the rest.
using Facts = QMap<QString, QString>;

Facts drive(const QString &scenario, const QString &shot = QString())
{
    test::VirtualDisplay x;
    if (!x.start()) {
        ADD_FAILURE() << "Xvfb did not start";
        return {};
    }
    QProcess p;
    p.setProcessEnvironment(x.environment());
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    qm::test::endWithTest(p);
    QStringList args{scenario};
    if (!shot.isEmpty())
        args << shot;
    p.start(QStringLiteral(QM_COLORPICK_DRIVE), args);
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << "the drive did not end: " << scenario.toStdString();
    }
    EXPECT_EQ(p.exitCode(), 0) << scenario.toStdString();
    Facts f;
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype blank = line.indexOf(u' ');
        f.insert(blank < 0 ? line : line.left(blank), blank < 0 ? QString() : line.mid(blank + 1));
    }
    EXPECT_FALSE(f.contains(QStringLiteral("never"))) << "the picker never became active\n"
                                                      << text.toStdString();
    EXPECT_FALSE(f.contains(QStringLiteral("still"))) << "the picker stayed open\n" << text.toStdString();
    return f;
}

QString num(int v)
{
    return QString::number(v);
}

} // namespace

// Every drive starts with red (0x0000FF), shape 1, sequence 2, not reversed.
TEST(ColorPickXvfb, SwatchNoneAnswersTrueWithOne)
{
    const QString shotDir = QStringLiteral(QM_XVFB_SHOT_DIR);
    QDir().mkpath(shotDir);
    const QString shot = shotDir + QStringLiteral("/colorpick_hover.png");
    QFile::remove(shot);
    const Facts f = drive(QStringLiteral("swatch52"), shot);
    EXPECT_EQ(f.value(QStringLiteral("result")), QStringLiteral("1"));
    EXPECT_EQ(f.value(QStringLiteral("value")), QStringLiteral("1"));
    EXPECT_EQ(f.value(QStringLiteral("mode")), QStringLiteral("1"));
    EXPECT_EQ(f.value(QStringLiteral("flag")), QStringLiteral("0"));
    EXPECT_EQ(f.value(QStringLiteral("modal")), QStringLiteral("1"));
    EXPECT_EQ(f.value(QStringLiteral("effect-enabled")), QStringLiteral("0")); // colour only
    EXPECT_EQ(f.value(QStringLiteral("place")), QStringLiteral("400 316"));
    // Hovering showed blue without choosing it.
    EXPECT_EQ(f.value(QStringLiteral("hover")), QStringLiteral("17 value 255"));

    // The screenshot of the picker while the pointer rests on swatch 17.
    const QStringList s = f.value(QStringLiteral("shot")).split(u' ');
    ASSERT_EQ(s.size(), 6) << f.value(QStringLiteral("shot")).toStdString();
    EXPECT_EQ(s[5], QStringLiteral("1"));
    const QImage img = QImage(shot).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), QSize(179, 207));
    const QPoint list(s[2].toInt(), s[3].toInt());
    auto at = [&](QPoint p) { return img.pixel(list + p) & 0xFFFFFFu; };
    EXPECT_EQ(at(Swatch_Rect(48).center()), 0xFF0000u); // red
    EXPECT_EQ(at(Swatch_Rect(17).center()), 0x0000FFu); // blue
    EXPECT_EQ(at(Swatch_Rect(15).center()), 0xF0F0F0u); // the plain face colour
    EXPECT_EQ(at(Swatch_Rect(7).center()), 0xFFFFFFu);
    // The marker, a black frame, stands around the hovered swatch 17.
    const QRect m = Swatch_MarkerRect(17);
    EXPECT_EQ(at(m.topLeft()), 0x000000u);
    EXPECT_EQ(at(m.bottomRight()), 0x000000u);
    EXPECT_EQ(at(m.topLeft() + QPoint(1, 1)), 0x000000u);
    EXPECT_NE(at(Swatch_MarkerRect(48).topLeft()), 0x000000u);
}

TEST(ColorPickXvfb, GradientShapeFourAnswersTrue)
{
    const QString shot = QStringLiteral(QM_XVFB_SHOT_DIR "/colorpick_effect.png");
    QDir().mkpath(QFileInfo(shot).path());
    QFile::remove(shot);
    const Facts f = drive(QStringLiteral("shape4"), shot);
    EXPECT_EQ(f.value(QStringLiteral("result")), QStringLiteral("1"));
    EXPECT_EQ(f.value(QStringLiteral("mode")), QStringLiteral("4"));
    EXPECT_EQ(f.value(QStringLiteral("value")), num(0x0000FF));
    EXPECT_EQ(f.value(QStringLiteral("show")), QStringLiteral("2"));
    EXPECT_EQ(f.value(QStringLiteral("check")), QStringLiteral("0"));
    EXPECT_EQ(f.value(QStringLiteral("effect-enabled")), QStringLiteral("1"));

    // The effect page before the click: the red frame on shape 1, the blue
    // frame on sequence 2 (their top left corners), the reverse box shown.
    const QStringList s = f.value(QStringLiteral("shot")).split(u' ');
    ASSERT_EQ(s.size(), 8) << f.value(QStringLiteral("shot")).toStdString();
    EXPECT_EQ(s[7], QStringLiteral("1"));
    const QImage img = QImage(shot).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(img.size(), QSize(179, 207));
    const QPoint mode(s[2].toInt(), s[3].toInt()), show(s[4].toInt(), s[5].toInt());
    EXPECT_EQ(img.pixel(mode) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(img.pixel(mode + QPoint(1, 1)) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(img.pixel(show) & 0xFFFFFFu, 0x0000FFu);
    // Shape 1 sits at the second place of its row, sequence 2 at the third.
    EXPECT_EQ(show.x() - mode.x(), 26);
}

TEST(ColorPickXvfb, KeysEscIsNoChoiceEnterIsOne)
{
    const Facts esc = drive(QStringLiteral("esc"));
    EXPECT_EQ(esc.value(QStringLiteral("result")), QStringLiteral("0"));
    EXPECT_EQ(esc.value(QStringLiteral("value")), num(0x0000FF));
    const Facts enter = drive(QStringLiteral("enter"));
    EXPECT_EQ(enter.value(QStringLiteral("result")), QStringLiteral("1"));
    EXPECT_EQ(enter.value(QStringLiteral("value")), num(0x0000FF));
    EXPECT_EQ(enter.value(QStringLiteral("mode")), QStringLiteral("1"));
}

TEST(ColorPickXvfb, AnotherWindowActiveAnswersFalse)
{
    // Another program's window takes the focus while the picker waits.
    const Facts f = drive(QStringLiteral("other"));
    EXPECT_TRUE(f.value(QStringLiteral("front")).endsWith(QStringLiteral("focused 1")))
        << f.value(QStringLiteral("front")).toStdString();
    EXPECT_EQ(f.value(QStringLiteral("closed-by-watch")), QStringLiteral("1"));
    EXPECT_EQ(f.value(QStringLiteral("result")), QStringLiteral("0"));
    EXPECT_EQ(f.value(QStringLiteral("value")), num(0x0000FF));
    // The program's timers kept running while the picker waited.
    EXPECT_GT(f.value(QStringLiteral("ticks-open")).toInt(), 0);
}

TEST(ColorPickXvfb, CustomColourOkAndCancel)
{
    const Facts ok = drive(QStringLiteral("custom"));
    EXPECT_TRUE(ok.contains(QStringLiteral("colour")));
    EXPECT_EQ(ok.value(QStringLiteral("result")), QStringLiteral("1"));
    EXPECT_EQ(ok.value(QStringLiteral("value")), num(0x563412)); // #123456 as 0x00BBGGRR
    const Facts cancel = drive(QStringLiteral("custom-cancel"));
    EXPECT_TRUE(cancel.contains(QStringLiteral("colour")));
    EXPECT_EQ(cancel.value(QStringLiteral("result")), QStringLiteral("0"));
    EXPECT_EQ(cancel.value(QStringLiteral("value")), num(0x0000FF));
}

TEST(ColorPickXvfb, OpensLeftOfAndAboveThePointerInTheCorner)
{
    const Facts f = drive(QStringLiteral("edge"));
    // Pointer at (1900, 1070) on 1920 x 1080: left by the width 179, up by the height 207.
    EXPECT_EQ(f.value(QStringLiteral("place")), QStringLiteral("1721 879"));
    EXPECT_EQ(f.value(QStringLiteral("result")), QStringLiteral("1"));
}

TEST(ColorPickXvfb, ASecondRequestWhileOpenIsRefused)
{
    const Facts f = drive(QStringLiteral("nested"));
    EXPECT_EQ(f.value(QStringLiteral("nested")), QStringLiteral("0 open 1"));
    // The first request gets its own choice, not the second request's values.
    EXPECT_EQ(f.value(QStringLiteral("result")), QStringLiteral("1"));
    EXPECT_EQ(f.value(QStringLiteral("value")), num(0xFF0000));
    EXPECT_EQ(f.value(QStringLiteral("mode")), QStringLiteral("1"));
    EXPECT_EQ(f.value(QStringLiteral("show")), QStringLiteral("2"));
    EXPECT_EQ(f.value(QStringLiteral("check")), QStringLiteral("0"));
}

TEST(ColorPickXvfb, AHookOfAWindowBelowGetsTheChoiceInItsOwnValues)
{
    const Facts f = drive(QStringLiteral("hook"));
    EXPECT_EQ(f.value(QStringLiteral("result")), QStringLiteral("1"));
    // red, shape 1, sequence 3 (clicked), not reversed, flag cleared
    EXPECT_EQ(f.value(QStringLiteral("own")), QStringLiteral("255 1 3 0 0"));
}

TEST(ColorPickXvfb, TheLanguageSwitchRecaptionsThePicker)
{
    const Facts f = drive(QStringLiteral("lang"));
    EXPECT_EQ(f.value(QStringLiteral("registered")), QStringLiteral("QM_Edit_Color"));
    lang().Sys_Lang[0] = 2052;
    EXPECT_EQ(f.value(QStringLiteral("tabs")), QM_ProPlay_Lang_Text(2602) + u'|' +
                                                   QM_ProPlay_Lang_Text(2603) + u'|' +
                                                   QM_ProPlay_Lang_Text(2604));
    EXPECT_EQ(QM_ProPlay_Lang_Text(2602),
              QString::fromUtf8("\xe9\xa2\x9c\xe8\x89\xb2")); // Simplified Chinese
    EXPECT_EQ(f.value(QStringLiteral("result")), QStringLiteral("1"));
}
