// The bridge's place in the program without LibreOffice: the exit's quit
// hook, the installed bridge, and the options read from qmplay.ini.
#include "hosted/office/officebridge.h"
#include "hosted/office/officebridge_real.h"
#include "mainwin/shutdown.h"
#include "mainwin/startup.h"
#include "platform/context.h"
#include "platform/ini.h"
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace qm::hosted::office;

namespace {

// Checks three things without starting LibreOffice: the installed exit hook reaches whichever
// bridge is set, a real bridge is made when none was set, and the default options follow the
// program folder and qmplay.ini. The fixture resets the shared context around each test and points
// the application path at a temporary folder. The counting bridge answers conversions with empty
// results and records just its quits.
class CountingBridge final : public OfficeBridge {
public:
    BridgeExport Word_Export(const QString &, const QString &, double, double) override { return {}; }
    ExcelInfo Excel_Info(const QString &) override { return {}; }
    BridgeExport Excel_Export(const QString &, const QString &, int32_t, int32_t,
                              const std::vector<CellRange> &) override
    {
        return {};
    }
    BridgeExport Point_Export(const QString &, const QString &) override { return {}; }
    void Quit() override { ++quits; }
    int quits = 0;
};

class BridgeHook : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reset comes before the path is set, so the temporary folder belongs to the context
        // that the test then uses.
        qm::ctx().reset();
        ASSERT_TRUE(dir.isValid());
        qm::path::setAppPath(dir.path() + QStringLiteral("/"));
    }
    void TearDown() override { qm::ctx().reset(); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(BridgeHook, TheExitQuitsTheInstalledBridge)
{
    auto fake = std::make_shared<CountingBridge>();
    Office_SetBridge(fake);
    EXPECT_EQ(officeBridge().get(), fake.get());
    Office_BridgeInstall();
    EXPECT_EQ(qm::mainwin::exitState().Office_Started, (std::array<int16_t, 2>{-1, -1}));
    ASSERT_TRUE(qm::mainwin::laterHooks().Office_Quit);
    // The hook is called with both of its arguments, 0 and 1; each call must reach Quit, which
    // makes the count 2.
    qm::mainwin::laterHooks().Office_Quit(0);
    qm::mainwin::laterHooks().Office_Quit(1);
    EXPECT_EQ(fake->quits, 2);
}

TEST_F(BridgeHook, TheRealBridgeIsMadeOnFirstUseWithTheExitHook)
{
    const std::shared_ptr<OfficeBridge> b = officeBridge();
    // A bridge of another type would give null here and end the test, so the static_cast further
    // down is valid.
    ASSERT_NE(dynamic_cast<RealOfficeBridge *>(b.get()), nullptr);
    EXPECT_EQ(officeBridge().get(), b.get()) << "one instance";
    EXPECT_TRUE(qm::mainwin::laterHooks().Office_Quit);
    EXPECT_EQ(qm::mainwin::exitState().Office_Started[0], -1);
    // Nothing was started, so the exit's quit has nothing to end.
    qm::mainwin::laterHooks().Office_Quit(0);
    EXPECT_EQ(static_cast<RealOfficeBridge *>(b.get())->groupId(), 0);
}

TEST_F(BridgeHook, OptionsComeFromTheProgramFolderAndQmplayIni)
{
    struct Case {
        const char *name;
        const char *value; // nullptr: no entry
        int timeoutMs;
    };
    // The entry counts whole seconds: "7" becomes 7000 ms. Zero, negative and non-numeric values
    // fall back to 30000, as a missing entry does.
    const Case cases[] = {
        {"no entry", nullptr, 30000},
        {"seven seconds", "7", 7000},
        {"zero", "0", 30000},
        {"negative", "-5", 30000},
        {"not a number", "soon", 30000},
    };
    const QString ini = dir.path() + QStringLiteral("/qmplay.ini");
    for (const Case &c : cases) {
        // Each case starts without the file, so an entry written by the case before cannot decide
        // this one.
        QFile::remove(ini);
        if (c.value) {
            ASSERT_TRUE(qm::ini::writeString(ini, QStringLiteral("Linux"), QStringLiteral("OfficeTimeout"),
                                             QString::fromLatin1(c.value)));
        }
        const RealBridgeOptions o = Bridge_DefaultOptions();
        EXPECT_EQ(o.timeoutMs, c.timeoutMs) << c.name;
        EXPECT_EQ(o.profileDir, dir.path() + QStringLiteral("/temp/office/profile")) << c.name;
        EXPECT_TRUE(o.script.endsWith(QStringLiteral("/officebridge.py"))) << c.name;
        EXPECT_EQ(o.python, QStringLiteral("/usr/bin/python3")) << c.name;
    }
}
