#include "programs/qmplay/wiring.h"

#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "mainwin/canvasview.h"
#include "mainwin/columns.h"
#include "mainwin/config.h"
#include "mainwin/filecmds.h"
#include "mainwin/mainwindow.h"
#include "mainwin/shutdown.h"
#include "mainwin/startup.h"
#include "screens/playwindow.h"
#include "screens/workwindow.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>

using namespace qm;
using namespace qm::mainwin;

namespace qmplay {

namespace {

QMessageBox::StandardButton button(Answer a)
{
    switch (a) {
    case Answer::Yes:
        return QMessageBox::Yes;
    case Answer::No:
        return QMessageBox::No;
    case Answer::Cancel:
        return QMessageBox::Cancel;
    }
    return QMessageBox::Cancel;
}

Answer ask(QWidget *owner, const Question &q)
{
    QMessageBox box(QMessageBox::Question, q.title, q.text,
                    q.buttons == Buttons::YesNo ? QMessageBox::Yes | QMessageBox::No
                                                : QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                    owner);
    box.setDefaultButton(button(q.defaultAnswer));
    box.setEscapeButton(q.buttons == Buttons::YesNo ? QMessageBox::No : QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return q.buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
}

std::optional<QString> dialog(QWidget *owner, const FileDialog &d)
{
    // The start name lies in the start folder unless it names a folder of its own.
    QString start = d.fileName.isEmpty() ? d.initDir : QDir::fromNativeSeparators(d.fileName);
    if (!d.fileName.isEmpty() && QFileInfo(start).isRelative())
        start = QDir(d.initDir).filePath(start);
    const QString filter = File_FilterToQt(d.filter);
    const QString chosen = d.save ? QFileDialog::getSaveFileName(owner, d.title, start, filter)
                                  : QFileDialog::getOpenFileName(owner, d.title, start, filter);
    if (chosen.isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(chosen);
}

} // namespace

QRect Screen_Rect(int16_t s)
{
    const ScreenRecord &r = cfg().Screen_Rec.at(s);
    return QRect(r.Left, r.Top, r.Width, r.Height);
}

void Playout_Place(QM__MDI &mdi, bool show)
{
    const LayoutState &lay = layout();
    for (int16_t s = 1; s <= lay.Screen_Count; ++s) {
        screens::Form_Playing *w = mdi.Form_Playing(s);
        if (!w)
            continue;
        if (col::get(cfg().Screen_Rec.at(s).ScreenInfo, 25, 1) == QStringLiteral("1")) {
            w->hide();
            continue;
        }
        w->placeOn(Screen_Rect(s));
        (void)w->winId(); // the window exists on the display, hidden until it plays
        if (show) {
            w->setTopMost(cfg().Opt_TopMost == 1);
            w->WinBoxPlaying()->hide();
            w->show();
        }
    }
    if (show && Sys_EditMode() == 1)
        mdi.hide();
}

void Wire(QM__MDI &mdi)
{
    QPointer<QM__MDI> w(&mdi);
    StartupHooks &h = startupHooks();
    h.Menus_HideInitial = [w] { w->Menus_HideInitial(); };
    h.StatusBarList_Info = [w] { w->StatusBarList_Info(); };
    h.Screen_Add = [w](int16_t m) { w->Screen_Add(m); };
    h.Options_Show = [w] { w->Options_Show(); };
    h.InitMode = [w] { w->InitMode(); };
    h.Variant_Menus = [w] { w->Variant_Menus(); };
    h.I_SYS_Use_Click = [w](int16_t level) { w->I_SYS_Use_Click(level); };
    auto maximised = std::make_shared<bool>(false);
    h.Window_Place = [w, maximised](const QRect &r, bool max) {
        if (r.isValid())
            w->setGeometry(r);
        *maximised = max;
    };
    h.Window_Show = [w, maximised] {
        if (*maximised)
            w->showMaximized();
        else
            w->show();
    };
    h.Form_Play_Show = [w](int16_t s) {
        if (CanvasView *cv = w->Form_Play(s))
            cv->show();
    };
    h.Screen_Playing = [w] { Playout_Place(*w, true); };
    h.Screen_List = [w] {
        w->Screen_List();
        // The play-out windows wait on their rectangles until the screens play.
        if (Sys_EditMode() == 1)
            Playout_Place(*w, false);
    };
    h.Window_Minimise = [w] { w->showMinimized(); };
    h.Toolbar_Refresh = [w] { w->update(); };
    h.Window_Handle = [w] { return static_cast<int32_t>(w->winId()); };

    FileHooks &f = fileHooks();
    f.Ask = [w](const Question &q) { return ask(w, q); };
    f.Dialog = [w](const FileDialog &d) { return dialog(w, d); };
    f.Message = [w](const QString &text, const QString &title, int32_t style) {
        QMessageBox box(screens::MsgBox_Icon(style), title, text, QMessageBox::Ok, w);
        box.exec();
    };
    f.Memo_Entry = [w](int16_t e, const QString &caption, bool visible) {
        QAction *a = w->menus().entry(QStringLiteral("I_FILE_Memo"), e);
        a->setText(caption);
        a->setVisible(visible);
    };

    exitHooks().Window_State = [w] {
        WindowState st;
        st.state = w->isMinimized() ? 1 : w->isMaximized() ? 2 : 0;
        st.normal = w->geometry();
        return st;
    };
}

} // namespace qmplay
