#pragma once
// The browser control of the web items: a Qt WebEngine view on an
// off-the-record profile, made as a child of the form's widget inside a clip
// widget at the container's place, so that the container clips it. It takes
// the place and visibility of its slot, follows its container's place,
// visibility and input switch, and keeps to the page it was sent to: no
// pop-up windows, downloads, permissions, file choosers, script dialogs or
// file: addresses.

#include "hosted/web/webitem.h"

#include <memory>

class QWebEngineProfile;

namespace qm::hosted::web {

// Whether the start-up turns Chromium's sandbox off: only when the program
// runs as root (where the sandbox cannot start) and the environment does not
// already say.
bool WebEngine_SandboxOff(bool runsAsRoot, bool alreadySet);
// Chromium's switches with ours added to those given: a new page paints as
// soon as it can (no holding of the page before it for a same-site
// navigation, which kept the blank page up to half a second at each item).
QByteArray WebEngine_Flags(const QByteArray &given);
// The start-up rule, before the application object is made: contexts shared
// for the WebEngine views, the sandbox as above and the switches.
void WebEngine_Startup();

// The profile of every view: off the record, one for the process (owned by
// the application object).
QWebEngineProfile *Web_Profile();

// A browser control for the slot of that name on the form.
std::unique_ptr<WebControl> Web_View_Create(ControlForm &form, const QString &name);
// Installs the making of the web items' browser controls (RenderHooks::
// Host_Create for the web browser kind; other kinds go to the maker before).
void Web_View_Install();

} // namespace qm::hosted::web
