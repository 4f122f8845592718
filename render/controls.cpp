/*
 * Builds and keeps the named controls of the windows on each screen, separately for the canvas and
 * the play-out form. A form owns its containers, and each container holds its child controls; the
 * tables by layer and window only point into them, so removing a container also clears its
 * records. A build compares the windows each page has now with the count of the last build, then
 * removes, finds again or creates controls to match. Repaints go straight to the form's update
 * hook or, when a frame hook is set, wait for the next present.
 */
#include "render/controls.h"

#include "layout/attrcols.h"
#include "layout/docfile.h"
#include "platform/context.h"
#include "render/textdraw.h"
#include "services/globals.h"

#include <algorithm>
#include <stdexcept>

namespace qm {

// ---- names ----------------------------------------------------------------------

QString Control_Name_Box(int layer, int window)
{
    // Layer and window stand side by side without a separator: layer 2, window 13 gives WinBox213.
    // Names stay distinct only while the layer is a single digit.
    return QStringLiteral("WinBox%1%2").arg(layer).arg(window);
}
QString Control_Name_PicBox(int layer, int window)
{
    return QStringLiteral("WinPicBox%1%2").arg(layer).arg(window);
}
QString Control_Name_PicPlay(int buffer, int layer, int window)
{
    // The buffer number comes first here: buffer 0 of layer 1, window 2 is WinPicPlay012.
    return QStringLiteral("WinPicPlay%1%2%3").arg(buffer).arg(layer).arg(window);
}
QString Control_Name_Label(int layer, int window)
{
    // "4" always stands between the prefix and the layer.
    return QStringLiteral("WinLabelBox4%1%2").arg(layer).arg(window);
}
QString Control_Name_Flash(int layer, int window)
{
    return QStringLiteral("WinFlashBox%1%2").arg(layer).arg(window);
}
QString Control_Name_Web(int layer, int window)
{
    return QStringLiteral("WinIEWebBox%1%2").arg(layer).arg(window);
}
QString Control_Name_TV(int layer, int window)
{
    return QStringLiteral("WinTVBox%1%2").arg(layer).arg(window);
}

// ---- hosted slots -------------------------------------------------------------------

void HostSlot::setVisible(bool on)
{
    // The slot keeps the value even while no real control exists, so that control() can hand it
    // over at creation. The other setters work the same way.
    visible_ = on;
    if (real_)
        real_->setVisible(on);
}

void HostSlot::setPlace(const QRect &r)
{
    place_ = r;
    if (real_)
        real_->setPlace(r);
}

void HostSlot::setMenu(bool on)
{
    menu_ = on;
    if (real_)
        real_->setMenu(on);
}

void HostSlot::setTabStop(bool on)
{
    tabStop_ = on;
    if (real_)
        real_->setTabStop(on);
}

void HostSlot::setBackColor(ColorRef c)
{
    backColor_ = c;
    if (real_)
        real_->setBackColor(c);
}

// Creates the hosted control on first demand and returns the same one afterwards. There is one
// attempt only, so the hook and the slot's container must be in place by the first call; after a
// failure the answer stays null.
HostedControl *HostSlot::control()
{
    if (real_ || tried_)
        return real_.get();
    tried_ = true;
    const RenderHooks &h = renderState().hooks;
    if (!h.Host_Create || !container || !container->form)
        return nullptr;
    try {
        real_ = h.Host_Create(kind, *container->form, name);
    } catch (...) {
        real_.reset();
    }
    if (real_) {
        // The new control takes over the state collected so far. Visibility comes last, so it is
        // not shown before its place and colour are set.
        real_->setPlace(place_);
        real_->setMenu(menu_);
        real_->setTabStop(tabStop_);
        real_->setBackColor(backColor_);
        real_->setVisible(visible_);
    }
    return real_.get();
}

// ---- containers and forms ---------------------------------------------------------------

void WinContainer::childToFront(int child)
{
    auto it = std::find(childOrder.begin(), childOrder.end(), child);
    if (it == childOrder.end())
        return;
    // The end of the list is the front: bringing 1 forward in 0, 1, 2, 3 gives 0, 2, 3, 1, and the
    // others keep their order.
    std::rotate(it, it + 1, childOrder.end());
}

WinContainer *ControlForm::addContainer(int16_t layer, int16_t window)
{
    auto c = std::make_unique<WinContainer>();
    // The container lives on the heap, so this pointer stays good when ownership moves into the
    // list and when the list grows.
    WinContainer *p = c.get();
    p->form = this;
    p->layer = layer;
    p->window = window;
    p->name = Control_Name_Box(layer, window);
    p->WinPicBox.name = Control_Name_PicBox(layer, window);
    for (int j = 0; j < 4; ++j)
        p->WinPicPlay[j].name = Control_Name_PicPlay(j, layer, window);
    p->WinLabelBox.name = Control_Name_Label(layer, window);
    p->WinFlashBox.kind = HostKind::Flash;
    p->WinFlashBox.name = Control_Name_Flash(layer, window);
    p->WinIEWebBox.kind = HostKind::WebBrowser;
    p->WinIEWebBox.name = Control_Name_Web(layer, window);
    p->WinTVBox.kind = HostKind::VideoGrabber;
    p->WinTVBox.name = Control_Name_TV(layer, window);
    // A slot reaches the form through its container, and without that link control() creates
    // nothing.
    for (HostSlot *h : {&p->WinFlashBox, &p->WinIEWebBox, &p->WinTVBox})
        h->container = p;

    // A name already on the form is replaced (the old container goes).
    removeContainer(p->name);
    // All ten names lead to the same container. The second value tells which child is meant, with
    // -1 for the container itself.
    byName_.insert(p->name, {p, -1});
    byName_.insert(p->WinPicBox.name, {p, Child_PicBox});
    for (int j = 0; j < 4; ++j)
        byName_.insert(p->WinPicPlay[j].name, {p, Child_PicPlay0 + j});
    byName_.insert(p->WinLabelBox.name, {p, Child_Label});
    byName_.insert(p->WinFlashBox.name, {p, Child_Flash});
    byName_.insert(p->WinIEWebBox.name, {p, Child_Web});
    byName_.insert(p->WinTVBox.name, {p, Child_TV});
    // Added at the end of the list, a new container starts in front of the others.
    containers_.push_back(std::move(c));
    ++containersMade;
    return p;
}

bool ControlForm::removeContainer(const QString &name)
{
    auto it = std::find_if(containers_.begin(), containers_.end(),
                           [&](const std::unique_ptr<WinContainer> &c) { return c->name == name; });
    if (it == containers_.end())
        return false;
    WinContainer *c = it->get();
    // The hook runs first, while the container is still whole and can be found by name. The index
    // entries and table records go next, and the object is destroyed last.
    const RenderHooks &h = renderState().hooks;
    if (h.Container_Removing)
        h.Container_Removing(*c);
    for (auto n = byName_.begin(); n != byName_.end();) {
        // erase() already returns the next entry, so the iterator moves on only when nothing was
        // erased.
        if (n->container == c)
            n = byName_.erase(n);
        else
            ++n;
    }
    // Table records that pointed at this container's controls must not keep them.
    for (auto &screen : renderState().screens) {
        if (!screen)
            continue;
        for (auto &layer : screen->Win_Controls) {
            for (WinControlSet &set : layer) {
                // The whole record is emptied, because its other pointers lead to children of the
                // same container.
                if (set.WinBox == c)
                    set = WinControlSet();
            }
        }
    }
    // This frees the container and the child controls inside it; pointers to them must not be used
    // from here on.
    containers_.erase(it);
    return true;
}

void ControlForm::toFront(const WinContainer *c)
{
    auto it = std::find_if(containers_.begin(), containers_.end(),
                           [&](const std::unique_ptr<WinContainer> &p) { return p.get() == c; });
    if (it == containers_.end())
        return;
    std::rotate(it, it + 1, containers_.end());
}

// Index 0 is the rearmost container; -1 means that it is not on this form.
int ControlForm::stackIndex(const WinContainer *c) const
{
    for (size_t i = 0; i < containers_.size(); ++i) {
        if (containers_[i].get() == c)
            return int(i);
    }
    return -1;
}

WinContainer *ControlForm::findContainer(const QString &name) const
{
    auto it = byName_.find(name);
    // The name of a child is in the same index, so the test for -1 keeps it from returning its
    // container.
    return it != byName_.end() && it->child == -1 ? it->container : nullptr;
}

PicControl *ControlForm::findPicture(const QString &name) const
{
    auto it = byName_.find(name);
    if (it == byName_.end())
        return nullptr;
    // A container is itself a picture, so its own name is accepted here too. Labels and hosted
    // slots give null.
    if (it->child == -1)
        return it->container;
    if (it->child == Child_PicBox)
        return &it->container->WinPicBox;
    // The four buffers have consecutive child codes, so code Child_PicPlay0 + 2 leads to
    // WinPicPlay[2].
    if (it->child >= Child_PicPlay0 && it->child < Child_PicPlay0 + 4)
        return &it->container->WinPicPlay[it->child - Child_PicPlay0];
    return nullptr;
}

LabelControl *ControlForm::findLabel(const QString &name) const
{
    auto it = byName_.find(name);
    return it != byName_.end() && it->child == Child_Label ? &it->container->WinLabelBox : nullptr;
}

// Returns the slot and creates nothing; the hosted control inside comes only with control().
HostSlot *ControlForm::findHost(const QString &name) const
{
    auto it = byName_.find(name);
    if (it == byName_.end())
        return nullptr;
    switch (it->child) {
    case Child_Flash:
        return &it->container->WinFlashBox;
    case Child_Web:
        return &it->container->WinIEWebBox;
    case Child_TV:
        return &it->container->WinTVBox;
    default:
        return nullptr;
    }
}

// ---- state --------------------------------------------------------------------------

RenderState &renderState()
{
    return ctx().get<RenderState>();
}

// The record is made on first use. References into it end when QM_Render_Tables_Redim replaces or
// drops it, so they must not be held across a resize.
ScreenRender &screenRender(int s)
{
    RenderState &st = renderState();
    if (s < 0 || s >= int(st.screens.size()))
        throw std::out_of_range("screen index out of range");
    auto &p = st.screens[size_t(s)];
    if (!p)
        p = std::make_unique<ScreenRender>();
    return *p;
}

namespace {
void checkWinLayer(int w, int layer)
{
    if (w < 0 || w >= WinTableSlots || layer < 0 || layer >= LayerCount)
        throw std::out_of_range("window or layer index out of range");
}
} // namespace

WinControlSet &Win_Controls(int w, int layer, int s)
{
    checkWinLayer(w, layer);
    // Callers give the window first, while the table is ordered by layer first.
    return screenRender(s).Win_Controls[size_t(layer)][size_t(w)];
}

WinPlay &Win_Play(int w, int layer, int s)
{
    checkWinLayer(w, layer);
    return screenRender(s).play[size_t(layer)][size_t(w)];
}

ControlForm &Screen_Form(int s, int16_t kind)
{
    ScreenRender &sr = screenRender(s);
    // Any kind other than Form_Canvas is taken as play-out.
    auto &f = sr.forms[kind == Form_Canvas ? 0 : 1];
    if (!f) {
        f = std::make_unique<ControlForm>();
        f->screen = int16_t(s);
        f->kind = kind == Form_Canvas ? Form_Canvas : Form_PlayOut;
        const RenderHooks &h = renderState().hooks;
        // The form is already stored with its screen and kind set, so a hook that asks for it gets
        // this form and not a second one.
        if (h.Form_Created)
            h.Form_Created(*f);
    }
    return *f;
}

// The canvas is used only in edit mode 1 with no play showing.
int16_t Screen_FormKind()
{
    return Sys_EditMode() == 1 && sys().Play_Showing == 0 ? Form_Canvas : Form_PlayOut;
}

namespace {
void formUpdate(const RenderHooks &h, ControlForm &form)
{
    if (!h.Form_Update)
        return;
    try {
        h.Form_Update(form);
    } catch (...) {
        // A repaint request reports nothing.
    }
}
} // namespace

void Form_Changed(ControlForm *form)
{
    if (!form)
        return;
    const RenderHooks &h = renderState().hooks;
    // With a frame hook the form is only marked, so several changes before the next frame lead to
    // one update. Without it each change updates at once.
    if (h.Present_Request) {
        form->presentDue = true;
        Present_Request();
        return;
    }
    formUpdate(h, *form);
}

bool Present_Paced()
{
    return bool(renderState().hooks.Present_Request);
}

void Present_Request()
{
    const RenderHooks &h = renderState().hooks;
    if (!h.Present_Request)
        return;
    try {
        h.Present_Request();
    } catch (...) {
        // A frame request reports nothing.
    }
}

void Form_Present()
{
    RenderState &st = renderState();
    for (auto &screen : st.screens) {
        if (!screen)
            continue;
        for (auto &form : screen->forms) {
            if (form && form->presentDue) {
                // The mark is cleared before the update: a change made during it marks the form
                // again for the next frame and is not lost.
                form->presentDue = false;
                formUpdate(st.hooks, *form);
            }
        }
    }
}

// A screen outside the table counts as not playing; unlike screenRender this does not throw.
int32_t Screen_Playing(int s)
{
    const auto &v = screenTables().Screen_Playing;
    return s >= 0 && size_t(s) < v.size() ? v[size_t(s)] : 0;
}

// n is the highest screen index kept: with n = 1, screens 0 and 1 stay, and screen 2 loses its
// tables, forms and controls.
void QM_Render_Tables_Redim(int16_t n)
{
    RenderState &st = renderState();
    for (size_t s = 0; s < st.screens.size(); ++s) {
        auto &p = st.screens[s];
        if (!p)
            continue;
        if (int(s) > n) {
            p.reset();
            continue;
        }
        // The forms keep their controls; the tables start afresh and the next
        // build finds the controls again by name.
        auto forms = std::move(p->forms);
        p = std::make_unique<ScreenRender>();
        p->forms = std::move(forms);
        for (auto &form : p->forms) {
            if (!form)
                continue;
            // Every container of a form is counted again from its names.
            for (int L = 0; L < LayerCount; ++L) {
                // Counting stops at the first missing name: windows 0, 1 and 3 count as 2. The
                // next build uses this number to decide which windows it looks up and which it
                // creates.
                int16_t c = 0;
                while (c < WinTableSlots && form->findContainer(Control_Name_Box(L, c)))
                    ++c;
                p->Win_ControlCount[size_t(form->kind)][size_t(L)] = c;
            }
        }
    }
}

void QM_Render_Install()
{
    // Each call adds another entry to the resize list, so this belongs in the set-up once for each
    // set of tables.
    ScreenTables &t = screenTables();
    t.Resize_Tables.push_back([](int16_t n) { QM_Render_Tables_Redim(n); });
    layoutHooks().Text_PagesAnew = [] { textDraw().Text_PageTableState = 2; };
}

} // namespace qm

using namespace qm;

namespace {

// The neutral state of the ten controls of a window.
void neutralPicture(PicControl &c)
{
    c.setVisible(false);
    c.enabled = false;
    c.flat = true;
    c.borderStyle = 0;
    c.setBackColor(0);
}

// Pointers can be null where a lookup found nothing, so each is tested. The setters of a hosted
// slot do not create its control, so a neutral window stays free of hosted controls.
void neutralState(WinControlSet &set)
{
    for (PicControl *c : {static_cast<PicControl *>(set.WinBox), set.WinPicBox})
        if (c)
            neutralPicture(*c);
    for (PicControl *c : set.WinPicPlay)
        if (c)
            neutralPicture(*c);
    if (LabelControl *l = set.WinLabelBox) {
        l->visible = false;
        l->alignment = 2;
        l->transparent = true;
        l->borderStyle = 0;
        l->backColor = 0x800000;
        l->foreColor = 0xFFFFFF;
    }
    if (HostSlot *h = set.WinFlashBox) {
        h->setVisible(false);
        h->setMenu(false);
    }
    if (HostSlot *h = set.WinIEWebBox) {
        h->setVisible(false);
        h->setTabStop(false);
    }
    if (HostSlot *h = set.WinTVBox) {
        h->setVisible(false);
        h->setBackColor(0);
    }
}

// Fills an emptied record from the form's names, for windows that an earlier build created. A name
// that is not found leaves a null pointer.
void lookUp(const ControlForm &form, int16_t L, int16_t i, WinControlSet &set)
{
    set.WinBox = form.findContainer(Control_Name_Box(L, i));
    set.WinPicBox = form.findPicture(Control_Name_PicBox(L, i));
    for (int j = 0; j < 4; ++j)
        set.WinPicPlay[size_t(j)] = form.findPicture(Control_Name_PicPlay(j, L, i));
    set.WinLabelBox = form.findLabel(Control_Name_Label(L, i));
    set.WinFlashBox = form.findHost(Control_Name_Flash(L, i));
    set.WinIEWebBox = form.findHost(Control_Name_Web(L, i));
    set.WinTVBox = form.findHost(Control_Name_TV(L, i));
}

// Takes the pointers straight from the new container, in the same layout as lookUp gives for a
// kept one.
void create(ControlForm &form, int16_t L, int16_t i, WinControlSet &set)
{
    WinContainer *c = form.addContainer(L, i);
    set.WinBox = c;
    set.WinPicBox = &c->WinPicBox;
    for (size_t j = 0; j < 4; ++j)
        set.WinPicPlay[j] = &c->WinPicPlay[j];
    set.WinLabelBox = &c->WinLabelBox;
    set.WinFlashBox = &c->WinFlashBox;
    set.WinIEWebBox = &c->WinIEWebBox;
    set.WinTVBox = &c->WinTVBox;
}

template <class F> void step(F &&f)
{
    try {
        f();
    } catch (...) {
        // Every step of a build goes on after a failure of its own.
    }
}

} // namespace

// Brings each layer from its last count c to the present count n. With c = 5 and n = 3, windows 3
// and 4 are removed and 0 to 2 are looked up; with c = 3 and n = 5, windows 3 and 4 are created.
// Kept and new windows alike end in the neutral state.
void QM_Program_Screen_Controls(int16_t screen, int16_t playPageOnly)
{
    ScreenRender *sr = nullptr;
    try {
        // A screen index out of range ends the build quietly, before anything is changed.
        sr = &screenRender(screen);
    } catch (...) {
        return;
    }
    const int s = screen;
    sr->Screen_ControlsBuilt = 1;
    const int16_t k = Screen_FormKind();
    ControlForm &form = Screen_Form(s, k);
    const bool playing = Screen_Playing(s) != 0;
    form.backColor = playing ? 0 : 0x400000;

    LayoutState &lay = layout();
    for (int16_t L = 0; L < LayerCount; ++L) {
        int16_t page = 0;
        // If this fails the page stays 0; if the window count below fails it stays 0, and the
        // layer's controls are removed.
        step([&] { page = QM_Global_Page_Slot(0, screen, L); });
        // On a playing screen such a build touches layer 1 only; the other layers keep their
        // controls, records and counts.
        if (playPageOnly > 0 && Screen_Playing(s) >= 1 && L != 1)
            continue;
        int16_t n = 0;
        step([&] { n = lay.Page_WinCount(page, s); });
        // A window count beyond the window slots (a damaged document) is held
        // to the slots there are.
        n = std::clamp<int16_t>(n, 0, WinTableSlots);
        // Counts are kept for each form kind, since each form has its own containers. The records
        // are shared, so a build points them at the form it works on.
        int16_t &count = sr->Win_ControlCount[size_t(k)][size_t(L)];
        // A copy, because count is a reference that is overwritten at the end of the layer.
        const int16_t c = count;
        for (int16_t i = n; i < c; ++i)
            step([&] {
                form.removeContainer(Control_Name_Box(L, i));
                // Cleared here too, as removeContainer empties a record only when it finds the
                // container.
                sr->Win_Controls[size_t(L)][size_t(i)] = WinControlSet();
            });
        // This applies only while the layer has no controls on this form. With n = 1, windows 1
        // and 2 get blank attributes unless they already hold some.
        if (L == 4 && c == 0 && n < 3) {
            // The text notice area always has three windows; the windows it
            // gains are blank windows of a new layout.
            step([&] {
                PageRecord &rec = lay.Page_Rec(page, s);
                for (int w = std::max<int>(n, 0); w < 3; ++w)
                    if (!rec.hasWin(w) || rec.WinInfo(w).isEmpty())
                        rec.WinInfo(w) = blankWinInfo();
                lay.Page_WinCount(page, s) = 3;
            });
            // Set outside the step, so three windows get controls even if the page record could
            // not be filled.
            n = 3;
        }
        for (int16_t i = 0; i < n; ++i) {
            WinControlSet &set = sr->Win_Controls[size_t(L)][size_t(i)];
            step([&] {
                // Emptied first, so a failure in the lookup or creation leaves null pointers and
                // not those of another form.
                set = WinControlSet();
                if (i < c)
                    lookUp(form, L, i, set);
                else
                    create(form, L, i, set);
            });
            // A step of its own, so it still runs for whatever pointers were set before a failure
            // above.
            step([&] { neutralState(set); });
        }
        // Records above the count keep nothing of a form.
        for (int16_t i = n; i < WinTableSlots; ++i)
            sr->Win_Controls[size_t(L)][size_t(i)] = WinControlSet();
        // Stored once the layer is done; the next build looks up the windows below this number and
        // creates those above.
        count = n;
    }
    // One repaint request covers the whole build.
    Form_Changed(&form);
}
