// Package INIs to copy plans, and the package check on sticks that come and
// go: what plays, what is refused, and that a refused or broken package
// never writes outside copy/ nor replaces an old file.
#include "queue/tests/usb_fixture.h"

#include "platform/ini.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <functional>

using namespace qm;
using namespace qm::queue;
using qm::test::readFile;
using qm::test::UsbFixture;
using qm::test::writeFile;

namespace {

QByteArray iniText(const QByteArray &files, const QByteArray &play)
{
    return "[Usb File]\n" + files + "[Usb Play]\n" + play;
}

const QByteArray kPlayAll = "Play Mark=20\nPlay Name=show.zpp\nPlay Screen=1\nPlay Mode=2\nPlay Copy=0\n";

UdiskPlan planOf(const QByteArray &ini, int16_t screens = 1)
{
    QTemporaryDir d;
    const QString f = d.path() + QStringLiteral("/qm_udisk.ini");
    writeFile(f, ini);
    return Udisk_PlanFile(f, screens);
}

} // namespace

TEST(UsbPlan, PackageIniToCopyPlan)
{
    struct Case {
        const char *name;
        QByteArray ini;
        int32_t error; // 0: accepted
        QStringList copies;
    } cases[] = {
        {"plain",
         iniText("File Name1=a.jpg\nFile Name2=b.mp4\nFile Total=2\n", kPlayAll),
         0,
         {"a.jpg", "b.mp4", "show.zpp"}},
        {"total cut to the keys present",
         iniText("File Name1=a.jpg\nFile Name3=c.jpg\nFile Total=3000000\n", kPlayAll),
         0,
         {"a.jpg", "show.zpp"}},
        {"keys beyond the total not read",
         iniText("File Name1=a.jpg\nFile Name2=old.jpg\nFile Total=1\n", kPlayAll),
         0,
         {"a.jpg", "show.zpp"}},
        {"empty and repeated names",
         iniText("File Name1=\nFile Name2=a.jpg\nFile Name3=a.jpg\nFile Total=3\n", kPlayAll),
         0,
         {"a.jpg", "show.zpp"}},
        {"copy value 2 copies the document only",
         iniText("File Name1=a.jpg\nFile Total=1\n", "Play Mark=20\nPlay Name=show.zpp\nPlay Copy=2\n"),
         0,
         {"show.zpp"}},
        {"direct play copies nothing",
         iniText("File Name1=a.jpg\nFile Total=1\n", "Play Mark=20\nPlay Name=show.zpp\nPlay Copy=1\n"),
         0,
         {}},
        {"profile rules: case, first match, quotes, comments",
         "[usb file]\nfile name1=\"a.jpg\"\nFILE NAME1=b.jpg\nfile total=1\n[USB PLAY]\n;Play Mark=60\n"
         "play mark=20\nplay name=show.zpp\n",
         0,
         {"a.jpg", "show.zpp"}},
        {"up the tree in Windows form", iniText("File Name1=..\\x\nFile Total=1\n", kPlayAll), 31155, {}},
        {"up the tree", iniText("File Name1=../../etc/x\nFile Total=1\n", kPlayAll), 31155, {}},
        {"a folder", iniText("File Name1=sub/a.jpg\nFile Total=1\n", kPlayAll), 31155, {}},
        {"a drive", iniText("File Name1=C:a.jpg\nFile Total=1\n", kPlayAll), 31155, {}},
        {"document up the tree",
         iniText("File Total=0\n", "Play Mark=20\nPlay Name=..\\show.zpp\n"),
         31155,
         {}},
        {"no Play Name", iniText("File Total=0\n", "Play Mark=20\n"), 31153, {}},
        {"empty Play Name", iniText("File Total=0\n", "Play Mark=20\nPlay Name=\n"), 31153, {}},
        {"no Play Mark", iniText("File Total=0\n", "Play Name=show.zpp\n"), 31154, {}},
        {"screen table mark", iniText("File Total=0\n", "Play Mark=60\nPlay Name=show.zpp\n"), 31161, {}},
        {"screen beyond this player's",
         iniText("", "Play Mark=20\nPlay Name=show.zpp\nPlay Screen=3\n"),
         31160,
         {}},
        {"mode beyond 2", iniText("", "Play Mark=20\nPlay Name=show.zpp\nPlay Mode=300\n"), 31162, {}},
    };
    for (const Case &c : cases) {
        const UdiskPlan p = planOf(c.ini);
        EXPECT_EQ(p.ok, c.error == 0) << c.name;
        EXPECT_EQ(p.error, c.error) << c.name;
        if (p.ok) {
            EXPECT_EQ(Udisk_CopyNames(p), c.copies) << c.name;
        }
    }
    const UdiskPlan all = planOf(iniText("", "Play Mark=21\nPlay Name=show.zpp\nPlay Screen=0\n"), 2);
    EXPECT_TRUE(all.ok);
    EXPECT_EQ(all.playScreen, 0);
    EXPECT_EQ(all.playMode, 2);
    EXPECT_EQ(all.playMark, 21);
}

struct UsbCheck : UsbFixture {
    // A stick "S" with a package of two pictures and a document.
    void makePackage(const QByteArray &play = kPlayAll,
                     const QByteArray &files = "File Name1=a.jpg\nFile Name2=b.jpg\nFile Total=2\n")
    {
        QDir().mkpath(package(QStringLiteral("S")));
        writeFile(package(QStringLiteral("S")) + QStringLiteral("a.jpg"), QByteArray(3000, 'a'));
        writeFile(package(QStringLiteral("S")) + QStringLiteral("b.jpg"), QByteArray(5000, 'b'));
        writeFile(package(QStringLiteral("S")) + QStringLiteral("show.zpp"), "document");
        writeFile(package(QStringLiteral("S")) + QStringLiteral("qm_udisk.ini"), iniText(files, play));
    }
    QString copy(const QString &name) const { return app + QStringLiteral("copy/") + name; }
};

TEST_F(UsbCheck, PlaysOncePerInsertionNotAtStart)
{
    makePackage();
    mounted({QStringLiteral("S")});
    EXPECT_FALSE(check()) << "a stick in place at the start is only noted";
    EXPECT_FALSE(check());
    mounted({});
    EXPECT_FALSE(check());
    mounted({QStringLiteral("S")});
    ASSERT_TRUE(check()) << messages.join(u'\n').toStdString();
    EXPECT_EQ(blockByte(netblock::State), 20);
    EXPECT_EQ(blockByte(netblock::Screen), 1);
    EXPECT_EQ(blockByte(netblock::Kind), 0);
    EXPECT_EQ(blockByte(netblock::Mode), 2);
    EXPECT_EQ(blockByte(netblock::Count), 1);
    EXPECT_EQ(blockPath(), QStringLiteral("show.zpp")) << "copy play names the document by its bare name";
    EXPECT_EQ(readFile(copy(QStringLiteral("b.jpg"))), QByteArray(5000, 'b'));
    EXPECT_EQ(QFileInfo(copy(QStringLiteral("a.jpg"))).lastModified(),
              QFileInfo(package(QStringLiteral("S")) + QStringLiteral("a.jpg")).lastModified());
    EXPECT_FALSE(check()) << "the stick stays in: nothing more";
    mounted({QStringLiteral("S")}, {QStringLiteral("S")});
    EXPECT_TRUE(check()) << "mounted again: plays again";
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_TRUE(QDir(app + QStringLiteral("copy"))
                    .entryList({QStringLiteral(".qmudisk-*")}, QDir::Hidden | QDir::Files)
                    .isEmpty());
}

TEST_F(UsbCheck, StickWithoutPackageWaitsForOne)
{
    mounted({});
    check();
    mounted({QStringLiteral("S")});
    EXPECT_FALSE(check());
    makePackage();
    EXPECT_TRUE(check());
}

TEST_F(UsbCheck, DirectPlayNamesTheStickWithin99Bytes)
{
    mounted({});
    check();
    makePackage("Play Mark=20\nPlay Name=show.zpp\nPlay Copy=1\n");
    mounted({QStringLiteral("S")});
    ASSERT_TRUE(check()) << messages.join(u'\n').toStdString();
    EXPECT_EQ(blockPath(), package(QStringLiteral("S")) + QStringLiteral("show.zpp"));
    EXPECT_FALSE(QFileInfo::exists(copy(QStringLiteral("a.jpg"))));

    const QString longName = QString(100, u'n') + QStringLiteral(".zpp");
    writeFile(package(QStringLiteral("S")) + longName, "document");
    writeFile(package(QStringLiteral("S")) + QStringLiteral("qm_udisk.ini"),
              iniText("", "Play Mark=20\nPlay Name=" + longName.toUtf8() + "\nPlay Copy=1\n"));
    netBlock().Net_Block[netblock::State] = 0;
    mounted({QStringLiteral("S")}, {QStringLiteral("S")});
    EXPECT_FALSE(check());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("99"))) << messages[0].toStdString();
    EXPECT_EQ(blockByte(netblock::State), 0);
}

TEST_F(UsbCheck, HostilePackagesChangeNothing)
{
    struct Case {
        const char *name;
        std::function<void(UsbCheck &)> spoil;
    } cases[] = {
        {"up the tree",
         [](UsbCheck &t) { t.makePackage(kPlayAll, "File Name1=a.jpg\nFile Name2=..\\x\nFile Total=2\n"); }},
        {"a link to a file outside",
         [](UsbCheck &t) {
             t.makePackage();
             QFile::remove(t.package(QStringLiteral("S")) + QStringLiteral("b.jpg"));
             QFile::link(t.app + QStringLiteral("victim"),
                         t.package(QStringLiteral("S")) + QStringLiteral("b.jpg"));
         }},
        {"a pipe",
         [](UsbCheck &t) {
             t.makePackage();
             QFile::remove(t.package(QStringLiteral("S")) + QStringLiteral("b.jpg"));
             ::mkfifo(QFile::encodeName(t.package(QStringLiteral("S")) + QStringLiteral("b.jpg")).constData(),
                      0600);
         }},
        {"no Play Name", [](UsbCheck &t) { t.makePackage("Play Mark=20\nPlay Copy=0\n"); }},
        {"no Play Mark", [](UsbCheck &t) { t.makePackage("Play Name=show.zpp\nPlay Copy=0\n"); }},
        {"the second file is gone before the check",
         [](UsbCheck &t) {
             t.makePackage();
             QFile::remove(t.package(QStringLiteral("S")) + QStringLiteral("b.jpg"));
         }},
        {"pulled mid-copy: the second file goes while the first is copied",
         [](UsbCheck &t) {
             t.makePackage();
             udiskHooks().Panel_Show = [&t](int16_t, const QString &caption) {
                 if (caption.startsWith(QStringLiteral("2/")))
                     QFile::remove(t.package(QStringLiteral("S")) + QStringLiteral("b.jpg"));
             };
         }},
        {"a target that is a folder",
         [](UsbCheck &t) {
             t.makePackage();
             QDir().mkpath(t.copy(QStringLiteral("b.jpg")));
         }},
        {"the package folder is a link",
         [](UsbCheck &t) {
             QDir().mkpath(t.app + QStringLiteral("elsewhere"));
             writeFile(t.app + QStringLiteral("elsewhere/qm_udisk.ini"), iniText("File Total=0\n", kPlayAll));
             writeFile(t.app + QStringLiteral("elsewhere/show.zpp"), "document");
             QDir().mkpath(t.stick(QStringLiteral("S")));
             QFile::link(t.app + QStringLiteral("elsewhere"),
                         t.stick(QStringLiteral("S")) + QStringLiteral("/QMPLAY_Udisk"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(stick(QStringLiteral("S"))).removeRecursively();
        QDir(app + QStringLiteral("elsewhere")).removeRecursively();
        QDir().mkpath(app + QStringLiteral("copy"));
        writeFile(copy(QStringLiteral("a.jpg")), "old a");
        writeFile(copy(QStringLiteral("show.zpp")), "old document");
        writeFile(app + QStringLiteral("victim"), "victim");
        messages.clear();
        udiskHooks().Panel_Show = nullptr;
        netBlock().Net_Block[netblock::State] = 0;
        mounted({});
        check();
        c.spoil(*this);
        mounted({QStringLiteral("S")});
        EXPECT_FALSE(check());
        EXPECT_FALSE(check()) << "refused once: the stick waits for its removal";
        EXPECT_EQ(messages.size(), 1) << messages.join(u'\n').toStdString();
        EXPECT_EQ(readFile(copy(QStringLiteral("a.jpg"))), "old a");
        EXPECT_EQ(readFile(copy(QStringLiteral("show.zpp"))), "old document");
        EXPECT_EQ(readFile(app + QStringLiteral("victim")), "victim");
        EXPECT_FALSE(QFileInfo::exists(app + QStringLiteral("x")));
        EXPECT_EQ(QDir(app + QStringLiteral("copy")).entryList(QDir::Files | QDir::Hidden).size(), 2);
        QDir(copy(QStringLiteral("b.jpg"))).removeRecursively();
        EXPECT_EQ(blockByte(netblock::State), 0);
    }
}

TEST_F(UsbCheck, SignedPackages)
{
    const QByteArray key = "player key 1";
    auto sign = [this](const QByteArray &with) {
        const QString ini = package(QStringLiteral("S")) + QStringLiteral("qm_udisk.ini");
        const UdiskPlan plan = Udisk_PlanFile(ini, 1);
        std::vector<QByteArray> sums;
        for (const QString &n : plan.files + QStringList{plan.playName})
            sums.push_back(QCryptographicHash::hash(readFile(package(QStringLiteral("S")) + n),
                                                    QCryptographicHash::Sha256));
        ini::writeString(ini, QStringLiteral("Usb Play"), QStringLiteral("Play Sign"),
                         Udisk_Sign(with, Udisk_SignMessage(plan, sums)));
    };
    struct Case {
        const char *name;
        QByteArray playerKey;
        QByteArray signedWith; // empty: unsigned
        bool tamper;
        bool plays;
    } cases[] = {
        {"no key, unsigned", "", "", false, true},
        {"no key, signed", "", key, false, true},
        {"key, signed with it", key, key, false, true},
        {"key, unsigned", key, "", false, false},
        {"key, signed with another", key, "other key", false, false},
        {"key, a file changed after signing", key, key, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(app + QStringLiteral("copy")).removeRecursively();
        messages.clear();
        udiskHooks().Udisk_Key = [k = c.playerKey] { return k; };
        mounted({});
        check();
        makePackage();
        if (!c.signedWith.isEmpty())
            sign(c.signedWith);
        if (c.tamper)
            writeFile(package(QStringLiteral("S")) + QStringLiteral("b.jpg"), QByteArray(5000, 'X'));
        mounted({QStringLiteral("S")});
        EXPECT_EQ(check(), c.plays) << messages.join(u'\n').toStdString();
        EXPECT_EQ(QFileInfo::exists(copy(QStringLiteral("b.jpg"))), c.plays);
    }
}

TEST_F(UsbCheck, YieldsWhileCopyingAndKeepsOutASecondRun)
{
    mounted({});
    check();
    makePackage();
    writeFile(package(QStringLiteral("S")) + QStringLiteral("b.jpg"), QByteArray(20 << 20, 'b'));
    mounted({QStringLiteral("S")});
    int yields = 0, nested = 0;
    udiskHooks().Yield = [&] {
        ++yields;
        const int32_t before = udisk().Udisk_Played + udisk().Udisk_Refused;
        QM_ProPlay_Udisk_Play_Do(5, 1); // the page timer's next tick
        nested += udisk().Udisk_Played + udisk().Udisk_Refused - before;
    };
    EXPECT_TRUE(check()) << messages.join(u'\n').toStdString();
    EXPECT_GE(yields, 3);
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(QFileInfo(copy(QStringLiteral("b.jpg"))).size(), 20 << 20);
}

TEST(UsbPlan, AtMostThreeThousandFiles)
{
    QByteArray files;
    for (int i = 1; i <= Udisk_MaxFiles + 5; ++i)
        files += "File Name" + QByteArray::number(i) + "=f" + QByteArray::number(i) + ".jpg\n";
    const UdiskPlan p = planOf(iniText(files + "File Total=9999\n", kPlayAll));
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.files.size(), Udisk_MaxFiles);
    EXPECT_EQ(p.files.last(), QStringLiteral("f3000.jpg"));
}
