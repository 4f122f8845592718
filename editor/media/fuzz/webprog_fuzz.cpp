// Fuzzes the web page, program and capture editors with junk item texts:
// the input is split at NUL bytes into FileInfo, FileMove, FilePath, a text
// typed into the controls and a device list of the window's grabber.
// Whatever the bytes, loading writes nothing and marks nothing modified, no
// handler crashes (a number beyond 32 bits is the handler's error), the
// program editor never writes the process number (63-72), and a write
// never changes the length of FileInfo.
#include "editor/frame/itemframe.h"
#include "editor/media/captureedit.h"
#include "editor/media/orderedit.h"
#include "editor/media/webedit.h"
#include "hosted/grabber.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "platform/codepage.h"
#include "platform/context.h"
#include "render/controls.h"
#include "services/globals.h"
#include "tests/support/fuzzcontext.h"

#include <QGuiApplication>

#include <cstdlib>
#include <memory>

namespace {

using namespace qm;
using namespace qm::editor;

void check(bool ok)
{
    if (!ok)
        std::abort();
}

ItemTexts &item()
{
    return layout().Page_Rec(1, 1).item(itemSlot(0, 0));
}

void Load_Unchanged(const std::function<void()> &load)
{
    const ItemTexts before = item();
    layout().Screen_Modified[1] = 0;
    load();
    check(item().FileInfo == before.FileInfo && item().FileMove == before.FileMove &&
          item().FilePath == before.FilePath && item().FileTitle == before.FileTitle);
    check(layout().Screen_Modified[1] == 0);
    check(sys().Sys_Loading == -1);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> parts =
        QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\0');
    auto part = [&](int i) { return i < parts.size() ? cp::fromAnsi(parts.at(i)) : QString(); };

    qm::fuzz::Fuzz_ResetContext();
    LayoutState &lay = layout();
    lay.Screen_Count = 1;
    QM_Global_Screen_Redim();
    lay.Cur_Screen = 1;
    lay.Screen_PageCount(1) = 1;
    blankPage(lay.Page_Rec(1, 1), lay);
    lay.Cur_Page = 1;
    lay.Cur_Layer = 1;
    lay.Page_WinCount(1, 1) = 1;
    lay.Win_FileCount(0, 1, 1) = 1;
    sys().Sys_Loading = -1;
    itemFrame().hooks.Error_Box = [](const QString &) {};
    for (ItemHook h : {ItemHook::Web, ItemHook::Program, ItemHook::Capture})
        itemDraw().kinds[h] = [](int16_t, int16_t, int16_t, int16_t, int16_t, int16_t &) {};
    const QString typed = part(3);

    // The window's grabber reports the input's list for every device list.
    ControlForm &form = Screen_Form(1, Form_Canvas);
    WinContainer *box = form.addContainer(1, 0);
    const QString devices = part(4);
    renderState().hooks.Host_Create = [&](HostKind, ControlForm &, const QString &) {
        auto g = std::make_unique<hosted::FakeGrabber>();
        g->videoDevices = g->audioDevices = g->videoInputs = g->standards = devices;
        g->videoDevice = int32_t(devices.size() % 5) - 1;
        return std::unique_ptr<HostedControl>(std::move(g));
    };
    box->WinTVBox.control();
    WinControlSet &set = Win_Controls(0, 1, 1);
    set.WinBox = box;
    set.WinTVBox = &box->WinTVBox;
    set.WinIEWebBox = &box->WinIEWebBox;

    ItemTexts &it = item();
    it.FileInfo = part(0);
    it.FileMove = part(1);
    it.FilePath = part(2);
    it.FileTitle = QStringLiteral("x");

    // Web page.
    Load_Unchanged([] { web::LIST_UpDn(); });
    it.FileInfo = it.FileInfo.leftJustified(200, u' ');
    it.FileMove = it.FileMove.leftJustified(50, u' ');
    const qsizetype infoLen = it.FileInfo.size();
    web::Address_Change(typed);
    for (int b = 0; b < 6; ++b)
        web::Xy_Change(b, typed);
    web::Check_Click(0, typed.size() % 2);
    web::Check_Click(1, typed.size() % 3 == 0);
    web::Stay_Change(typed);
    web::Spin_Down();
    web::Spin_Up();
    web::Toolbar_Click(1);
    check(item().FileInfo.size() == infoLen);

    // External program: the process number stays whatever it was.
    Load_Unchanged([] {
        order::StatusBarList_Info();
        order::LIST_UpDn();
    });
    const QString process = item().FileInfo.mid(62, 10);
    order::Command_Change(typed);
    for (int b = 0; b < 4; ++b)
        order::Xy_Change(b, typed);
    order::Combo_Click(0, int(typed.size() % 4));
    order::Combo_Click(1, int(typed.size() % 2));
    order::Check_Click(0, true);
    order::Check_Click(1, false);
    order::Stay_Change(typed);
    order::Toolbar_Click(1);
    check(item().FileInfo.mid(62, 10) == process);
    check(item().FileInfo.size() == infoLen);

    // Capture, on the grabber above.
    capture::Form_Load();
    capture::StatusBarList_Info();
    Load_Unchanged([] { capture::LIST_UpDn(); });
    capture::Button_Click(1);
    for (int l = 0; l < capture::List_Count; ++l)
        capture::Combo_Click(l, int(typed.size() % 7));
    Load_Unchanged([] { capture::LIST_UpDn(); });
    capture::Mode_Click(int(typed.size() % 7));
    capture::Stay_Change(typed);
    check(item().FileInfo.size() == infoLen);

    set = WinControlSet{};
    renderState().hooks.Host_Create = nullptr;
    return 0;
}
