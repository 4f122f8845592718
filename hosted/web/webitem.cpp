#include "hosted/web/webitem.h"

#include "engine/playstate.h"
#include "hosted/hostframe.h"
#include "hosted/web/webaddress.h"
#include "hosted/web/webserver.h"
#include "layout/layoutmodel.h"
#include "platform/context.h"
#include "render/itemdraw.h"

#include <exception>

using namespace qm;
using namespace qm::play;

namespace qm::hosted::web {

namespace {

// Texts of the web item's own failures.
constexpr int32_t Text_NoControl = 30730; // the browser control is not available
constexpr int32_t Text_Refused = 30731;   // an address that is not shown
constexpr int32_t Text_NoServer = 30732;  // the loopback server cannot listen

constexpr ColorRef Red = 0x0000FF;

struct WebCall : HostCall {
    WebPlace place;
    HostSlot *browser = nullptr; // the window's WinIEWebBox
};

bool locked(const WebCall &c)
{
    return columns(std::as_const(layout()).Page_Rec(c.page, c.screen).FileInfo(c.slot), 52, 1) == u"1";
}

WebControl *controlOf(HostSlot *slot)
{
    return slot ? dynamic_cast<WebControl *>(slot->control()) : nullptr;
}

// The container's input switch, and the control follows it.
void setInput(const WebCall &c, bool on)
{
    if (c.container)
        c.container->enabled = on;
    if (c.browser)
        if (auto *w = dynamic_cast<WebControl *>(c.browser->existing()))
            w->resync();
}

// The address the control opens, or why it opens none (a text number).
int32_t target(const WebCall &c, QUrl &url)
{
    const QString folder = layout().Screen_Path.at(size_t(c.screen));
    const WebAddress a = Web_Classify(c.path, folder);
    if (a.target == WebTarget::Remote) {
        url = a.url;
        return 0;
    }
    if (a.target == WebTarget::Refused)
        return Text_Refused;
    WebServer *server = Web_Server();
    if (!server)
        return Text_NoServer;
    server->addRoot(a.root);
    url = server->urlFor(a.file);
    return url.isEmpty() ? Text_NoServer : 0;
}

// True the first time the item's address is refused (in this document and
// with this address); a repeat is not reported again.
bool firstRefusal(const WebCall &c)
{
    const uint32_t serial = layout().Screen_LoadSerial.at(size_t(c.screen));
    WebRefusal &r = webState().refused[{c.screen, c.page, c.slot}];
    if (r.loadSerial == serial && r.address == c.path)
        return false;
    r.address = c.path;
    r.loadSerial = serial;
    return true;
}

// The item showed: a later refusal of it is reported again.
void forgetRefusal(const WebCall &c)
{
    webState().refused.erase({c.screen, c.page, c.slot});
}

// The first show; false when the item cannot be shown (the mode is then -1).
bool firstShow(WebCall &c)
{
    int16_t frame = 3;
    QM_Program_Item_Draw(c.screen, c.page, c.window, c.item, frame);
    Host_ReadRect(c);
    c.place =
        Web_Place(std::as_const(layout()).Page_Rec(c.page, c.screen).FileInfo(c.slot), c.L, c.T, c.W, c.H);
    QUrl url;
    if (const int32_t text = target(c, url)) {
        // A refused address of a page that comes round again is reported
        // once; the item still fails (and closes) each round.
        if (text != Text_Refused || firstRefusal(c))
            Host_Fail(c, text, c.path);
        else
            Item_LoadError() = 1;
        *c.mode = Host_Close;
        return false;
    }
    forgetRefusal(c);
    WebControl *control = controlOf(c.browser);
    if (!control) {
        Host_Fail(c, Text_NoControl, c.path);
        *c.mode = Host_Close;
        return false;
    }
    c.browser->setPlace(c.place.browser());
    c.browser->setVisible(true);
    control->navigate(url);
    Win_TimeStart(c.window, c.layer, c.screen) = 0;
    Host_Shown(c, c.path);
    setInput(c, !locked(c));
    return true;
}

void close(WebCall &c)
{
    Host_Ended(c);
    if (c.browser) {
        c.browser->setVisible(false);
        if (auto *w = dynamic_cast<WebControl *>(c.browser->existing()))
            w->navigate(QUrl(QStringLiteral("about:blank")));
    }
    setInput(c, false);
}

void label(WebCall &c)
{
    c.place =
        Web_Place(std::as_const(layout()).Page_Rec(c.page, c.screen).FileInfo(c.slot), c.L, c.T, c.W, c.H);
    Host_PrintLabel(c, Host_KindColour(QStringLiteral("13")), c.path);
    if (c.place.region && c.container) {
        PicControl &box = *c.container;
        const int style = box.drawStyle();
        box.setDrawStyle(PictureBox::Dot);
        box.box(c.place.x, c.place.y, c.place.x + c.place.w, c.place.y + c.place.h, Red);
        box.setDrawStyle(style);
    }
    if (c.browser && c.browser->visible())
        setInput(c, !locked(c));
}

// Pages are not paused or played again.
void act(WebCall &c)
{
    Host_RunShown(c, c.path, firstShow, close, label);
}

} // namespace

WebPlace Web_Place(const QString &fileInfo, int32_t L, int32_t T, int32_t W, int32_t H)
{
    WebPlace p;
    p.dx = Column_Number(fileInfo, 53, 5);
    p.dy = Column_Number(fileInfo, 58, 5);
    if (columns(fileInfo, 51, 1) != u"1") {
        p.region = true;
        p.x = Column_Number(fileInfo, 31, 5);
        p.y = Column_Number(fileInfo, 36, 5);
        p.w = Column_Number(fileInfo, 41, 5);
        p.h = Column_Number(fileInfo, 46, 5);
        if (p.x < 0)
            p.w -= p.x;
        if (p.y < 0)
            p.h -= p.y;
        p.dx = p.dy = 0;
    } else {
        p.x = L;
        p.y = T;
        p.w = W + p.dx;
        p.h = H + p.dy;
    }
    return p;
}

WebState::~WebState() = default;

WebState &webState()
{
    return ctx().get<WebState>();
}

WebServer *Web_Server()
{
    WebState &st = webState();
    if (!st.server)
        st.server = std::make_unique<WebServer>();
    return st.server->start() ? st.server.get() : nullptr;
}

void QM_Program_Item_Web(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item,
                         int16_t &mode)
{
    WebCall c;
    try {
        static_cast<HostCall &>(c) = Host_Entry(screen, layer, page, window, item, mode);
        c.browser = Win_Controls(window, layer, screen).WinIEWebBox;
    } catch (const std::exception &e) {
        Host_EntryTrap(c, window, mode, e, c.path);
        return; // nothing of the window can be reached to close it
    }
    act(c);
}

void Web_Resync()
{
    for (auto &screen : renderState().screens) {
        if (!screen)
            continue;
        for (auto &form : screen->forms) {
            if (!form)
                continue;
            for (const auto &container : form->containers())
                if (auto *w = dynamic_cast<WebControl *>(container->WinIEWebBox.existing()))
                    w->resync();
        }
    }
}

} // namespace qm::hosted::web
