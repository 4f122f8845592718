#pragma once
// The web page item (kind "13"): a page of the web or of the screen's data
// folder in the window's browser control (its WinIEWebBox slot). The page
// fills the window, scrolled by a fixed offset, or a region of the window
// given in pixels shows it; the control is always 20 pixels wider and
// higher than what it fills, and the container clips it.

#include "render/controls.h"

#include <QRect>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <tuple>

namespace qm::hosted::web {

class WebServer;

// Where the browser control goes inside the container.
struct WebPlace {
    bool region = false;                // FileInfo 51 is not "1": a region of the window shows the page
    int32_t x = 0, y = 0, w = 0, h = 0; // the area filled
    int32_t dx = 0, dy = 0;             // the scroll offset (filling only)
    QRect browser() const { return QRect(x - dx, y - dy, w + 20, h + 20); }
};
// The place from the item's FileInfo and the drawing rectangle.
WebPlace Web_Place(const QString &fileInfo, int32_t L, int32_t T, int32_t W, int32_t H);

// The browser control behind a WinIEWebBox slot (the WebEngine view in the
// programs, a stand-in in tests). Its place and visibility come through
// HostedControl; it follows its container's place, visibility and input
// switch (WinContainer::enabled) at resync().
class WebControl : public HostedControl {
public:
    // Opens an address; "about:blank" empties the control.
    virtual void navigate(const QUrl &url) = 0;
    // Follows the container (after it moved, showed, hid or switched its
    // input).
    virtual void resync() = 0;
    // Called on the main thread each time a page ends loading (replaces the
    // one given before; an empty one stops the calls).
    virtual void onLoaded(std::function<void()> done) { (void)done; }
};

// A refused address already reported for an item: the same address of the
// same item is not reported again in the next rounds of its page, until
// the screen's document is read again (LayoutState::Screen_LoadSerial).
struct WebRefusal {
    QString address;
    uint32_t loadSerial = 0;
};

// The module's state (reached through qm::ctx()).
struct WebState {
    std::unique_ptr<WebServer> server; // started at the first local page
    // By screen, page and item slot.
    std::map<std::tuple<int16_t, int16_t, int>, WebRefusal> refused;
    ~WebState();
};
WebState &webState();
// The loopback server, started on first use; null when it cannot listen.
WebServer *Web_Server();

// The handler of kind "13" (modes -1, 0 and 2).
void QM_Program_Item_Web(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item,
                         int16_t &mode);

// Every browser control follows its container.
void Web_Resync();

} // namespace qm::hosted::web
