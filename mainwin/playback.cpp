/*
 * Paints the workspace background and runs the dialog that edits it. The one shared setting is
 * Opt_ColorText: fixed columns for colour, mode and switch time, followed by the picture text from
 * Opt_ColorText_Width on. Dialog handlers write into it and, where the picture changes, call
 * PlayBack_Print, which paints it into the form's picture box and asks for an update.
 * PlayBackState holds the one form and the one dialog, both created on first use. PlayBack_Install
 * has to run first to connect them to the main window's hooks and menu.
 */
#include "mainwin/playback.h"

#include "layout/attrcols.h"
#include "layout/layoutmodel.h"
#include "mainwin/config.h"
#include "mainwin/mainwindow.h"
#include "mainwin/menucmds.h"
#include "mainwin/startup.h"
#include "mainwin/tablemenus.h"
#include "mainwin/timers.h"
#include "platform/context.h"
#include "platform/paths.h"
#include "screens/workback.h"
#include "services/globals.h"
#include "services/lang.h"

#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstring>
#include <exception>

namespace qm::mainwin {

PlayBackState &playBack()
{
    return ctx().get<PlayBackState>();
}

namespace {

// 1440 twips to the inch at 96 pixels to the inch make 15 twips a pixel: the dialog's 4170 x 1200
// become 278 x 80.
constexpr int px(int twips)
{
    return twips / 15;
}

// The hook replaces the modal box, which otherwise holds the caller until it is closed.
void Error_Show(const QString &text)
{
    if (auto box = playBack().Error_Box) {
        box(text);
        return;
    }
    QMessageBox(QMessageBox::Warning, QM_ProPlay_Lang_Text(1), text, QMessageBox::Ok).exec();
}

// The colour text at its least width, so that columns can be written.
QString &colourText()
{
    // The result refers to the setting itself, so a write to it takes effect at once. Without the
    // padding, a short text would lack the columns to be written.
    QString &t = cfg().Opt_ColorText;
    fillTo(t, Opt_ColorText_Width);
    return t;
}

// The colour picker, or the plain colour dialog in its place.
bool Colour_Pick(ColorPick &pick, QWidget *parent)
{
    // False means that nothing was chosen; callers then leave the setting alone.
    if (auto show = playBack().LIST_Show)
        return show(pick);
    const QColor start = qcolorFromColorRef(pick.Color_Value);
    // A fully transparent start colour would be of no use in the dialog, so black stands in for
    // it.
    const QColor c = QColorDialog::getColor(start.alpha() == 0 ? QColor(Qt::black) : start, parent,
                                            QM_ProPlay_Lang_Text(518));
    if (!c.isValid())
        return false;
    pick.Color_Value = colorRefFromRgb(c.rgb());
    return true;
}

} // namespace

// ---- The background form ------------------------------------------------------------

Form_Play_Back::Form_Play_Back(QWidget *workspace) : QWidget(workspace)
{
    setObjectName(QStringLiteral("Form_Play_Back"));
    // Clicks go through to the workspace.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Qt does not clear the widget before paintEvent, so the picture has to cover all of it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(rgbFromColorRef(0x00808000)));
    setPalette(pal);
    picPrint_.setVisible(true);
    if (workspace) {
        // The filter on the workspace sees its resizes and later children. Children that exist
        // already send no ChildAdded, so they are watched one by one.
        workspace->installEventFilter(this);
        for (QObject *o : workspace->children())
            Watch(o);
        setGeometry(0, 0, workspace->width(), workspace->height());
    }
}

// The form itself is left out, or its own lower() would come back through the filter as a change
// of order. A child just added may still be under construction, so no more than its widget type is
// asked.
void Form_Play_Back::Watch(QObject *sibling)
{
    if (sibling != this && sibling->isWidgetType())
        sibling->installEventFilter(this);
}

void Form_Play_Back::Form_Resize()
{
    // At least 1 x 1, so that the picture box is not given an empty size while the form has no
    // area.
    picPrint_.setPlace(0, 0, std::max(1, width()), std::max(1, height()));
    PlayBack_Print();
}

void Form_Play_Back::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // A drag of the main window's edge brings many sizes in a row, and a
    // gradient of circles takes a while to paint: the box follows each size
    // at once, the painting follows the last one when the events are through.
    picPrint_.setPlace(0, 0, std::max(1, width()), std::max(1, height()));
    // One painting is queued for a whole row of sizes. The flag falls before Form_Resize runs, so
    // a size that comes later queues a new one; with this as its context the timer is dropped if
    // the form is destroyed.
    if (resizePending_)
        return;
    resizePending_ = true;
    QTimer::singleShot(0, this, [this] {
        resizePending_ = false;
        Form_Resize();
    });
}

void Form_Play_Back::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, picPrint_.image());
}

// Only watches: the event goes on to its receiver through the base class. Setting the geometry
// here leads to resizeEvent, which queues the painting.
bool Form_Play_Back::eventFilter(QObject *watched, QEvent *e)
{
    QWidget *ws = parentWidget();
    if (watched == ws) {
        if (e->type() == QEvent::Resize)
            setGeometry(0, 0, ws->width(), ws->height());
        else if (e->type() == QEvent::ChildAdded)
            Watch(static_cast<QChildEvent *>(e)->child());
    } else if (e->type() == QEvent::ZOrderChange) {
        // A canvas sent to the back: the background goes behind it.
        lower();
    }
    return QWidget::eventFilter(watched, e);
}

// Does nothing until the form exists, so the dialog may change the setting before that.
void PlayBack_Print()
{
    PlayBackState &st = playBack();
    Form_Play_Back *b = st.back;
    if (!b)
        return;
    ++st.Print_Count;
    QString error;
    try {
        const screens::WorkBackResult r = ::FormBack_Print_Picture(
            cfg().Opt_ColorText, timers().Back_SwitchCount, b->PicPrint(), path::appPath());
        // Each failing file is reported once: a second painting with the same bad picture stays
        // quiet. Once the file has been shown it leaves the set, and a new failure is reported
        // again.
        if (r.shown)
            st.reported.remove(r.file);
        else if (!r.error.isEmpty() && !st.reported.contains(r.file)) {
            st.reported.insert(r.file);
            error = r.error;
        }
    } catch (const std::exception &e) {
        error = QString::fromLocal8Bit(e.what());
    }
    // Done after a failure too, so that the widget shows whatever the picture box now holds.
    b->update();
    // The box waits for the event loop: never inside a resize or a paint.
    if (!error.isEmpty())
        QTimer::singleShot(0, b, [error] { Error_Show(error); });
}

Form_Play_Back *Play_Back_Show(QWidget *workspace)
{
    PlayBackState &st = playBack();
    // The workspace matters for the first call only. The first picture is painted directly here,
    // without waiting for a resize event.
    if (!st.back) {
        if (!workspace)
            return nullptr;
        st.back = new Form_Play_Back(workspace);
        st.back->Form_Resize();
    }
    st.back->show();
    // Siblings created earlier would otherwise lie beneath the new form.
    st.back->lower();
    return st.back;
}

// ---- The dialog -----------------------------------------------------------------------

QM__PlayBack::QM__PlayBack(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("QM__PlayBack"));
    setFixedSize(px(4170), px(1200));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(6);
    cmdWin_ = new QToolButton(this);
    cmdWin_->setObjectName(QStringLiteral("CmdWin0"));
    cmdWin_->setIconSize(QSize(32, 20));
    row->addWidget(cmdWin_);
    ssCmdPic_ = new QToolButton(this);
    ssCmdPic_->setObjectName(QStringLiteral("SSCmdPic"));
    ssCmdPic_->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    ssCmdPic_->setIconSize(QSize(20, 20));
    row->addWidget(ssCmdPic_);
    for (int i = 0; i < 2; ++i) {
        comboWin_[size_t(i)] = new QComboBox(this);
        comboWin_[size_t(i)]->setObjectName(QStringLiteral("ComboWin%1").arg(i));
        row->addWidget(comboWin_[size_t(i)], i == 0 ? 2 : 1);
    }
    connect(cmdWin_, &QToolButton::clicked, this, [this] { CmdWin_Click(); });
    connect(ssCmdPic_, &QToolButton::clicked, this, [this] { SSCmdPic_Click(); });
    // activated comes from a user's choice and not from setCurrentIndex, so filling the lists does
    // not call the handler.
    for (int16_t i = 0; i < 2; ++i)
        connect(comboWin_[size_t(i)], &QComboBox::activated, this, [this, i] { ComboWin_Click(i); });
    // The switch time list stays disabled: nothing repaints at its pace.
    comboWin_[1]->setEnabled(false);

    // Form_Load.
    StatusBarList_Info();
    // 0 marks the controls as being filled and makes the colour and list handlers return; -1 lets
    // them work again.
    sys().Sys_Loading = 0;
    // The entries 0 to 60 make the index equal to the value, which LIST_UpDn and ComboWin_Click
    // rely on.
    for (int s = 0; s <= 60; ++s)
        comboWin_[1]->addItem(QString::number(s));
    sys().Sys_Loading = -1;
    LIST_UpDn();
    if (QScreen *scr = QGuiApplication::primaryScreen()) {
        const QRect a = scr->availableGeometry();
        move(a.center() - QPoint(width() / 2, height() / 2));
    }
    QM_ProPlay_Window_Register(
        this, QStringLiteral("QM__PlayBack"), [this] { StatusBarList_Info(); }, [this] { LIST_UpDn(); });
}

// The registered callbacks hold this dialog's address and must not outlive it.
QM__PlayBack::~QM__PlayBack()
{
    QM_ProPlay_Window_Unregister(this);
}

// Sets the texts in the current language and may run again at any time. The earlier Sys_Loading is
// put back instead of -1, so a call made during loading does not end the loading.
void QM__PlayBack::StatusBarList_Info()
{
    SysGlobals &g = sys();
    const int16_t was = g.Sys_Loading;
    g.Sys_Loading = 0;
    setWindowTitle(QM_ProPlay_Lang_Text(2615));
    cmdWin_->setToolTip(QM_ProPlay_Lang_Text(518));
    QComboBox *modes = comboWin_[0];
    // clear() loses the selection, so it is saved first. On the first run there is none (-1) and
    // the first mode is chosen.
    const int current = modes->currentIndex();
    modes->clear();
    for (int n : {539, 540, 541, 542, 523})
        modes->addItem(QM_ProPlay_Lang_Text(n).trimmed());
    modes->setCurrentIndex(current < 0 ? 0 : current);
    modes->setToolTip(QM_ProPlay_Lang_Text(723));
    comboWin_[1]->setToolTip(QM_ProPlay_Lang_Text(2616));
    Pictures_Show(cfg().Opt_ColorText.mid(Opt_ColorText_Width));
    g.Sys_Loading = was;
}

void QM__PlayBack::CmdWin_Show(ColorRef c)
{
    cmdColour_ = c;
    QPixmap swatch(cmdWin_->iconSize());
    swatch.fill(qcolorFromColorRef(c));
    cmdWin_->setIcon(QIcon(swatch));
}

void QM__PlayBack::Pictures_Show(const QString &pictures)
{
    if (pictures.isEmpty()) {
        ssCmdPic_->setToolTip(QM_ProPlay_Lang_Text(521));
        comboWin_[0]->setEnabled(false);
        return;
    }
    // The first three characters may hold a count: "012" and more shows 12 behind the label, "001"
    // with one path shows the path from the fourth character on. A count of 0 means that the text
    // is itself the path.
    const double counted = textValue(pictures.left(3));
    if (counted >= 2)
        ssCmdPic_->setToolTip(QM_ProPlay_Lang_Text(521) + QString::number(int64_t(counted)));
    else
        ssCmdPic_->setToolTip(counted > 0 ? pictures.mid(3) : pictures); // the one path
    comboWin_[0]->setEnabled(true);
}

// Takes the controls from the stored setting and restarts the background's switch counter. An
// unknown mode selects entry 0; a switch time outside 0 to 60 selects nothing but still goes to
// the timers unchanged.
void QM__PlayBack::LIST_UpDn()
{
    SysGlobals &g = sys();
    g.Sys_Loading = 0;
    try {
        const screens::WorkBackSettings s = screens::WorkBack_Settings(cfg().Opt_ColorText);
        QComboBox *modes = comboWin_[0];
        modes->setCurrentIndex(s.mode >= 0 && s.mode < modes->count() ? s.mode : 0);
        comboWin_[1]->setCurrentIndex(s.switchTime >= 0 && s.switchTime <= 60 ? s.switchTime : -1);
        TimersState &t = timers();
        t.Back_SwitchTime = t.Back_SwitchCount = s.switchTime;
        CmdWin_Show(s.colour);
        Pictures_Show(s.pictures);
    } catch (const std::exception &e) {
        Error_Show(QString::fromLocal8Bit(e.what()));
    }
    // Behind the catch, so that unreadable settings do not leave the handlers switched off.
    g.Sys_Loading = -1;
}

void QM__PlayBack::CmdWin_Click()
{
    if (sys().Sys_Loading == 0)
        return;
    try {
        // Read from a copy and written back only after a choice, so a cancel leaves the setting as
        // it was, without even padding it.
        const QString now = cfg().Opt_ColorText;
        ColorPick pick;
        pick.Color_Value = readField(now, ColourField{screens::WorkBack_ColColour});
        pick.Color_Mode = int16_t(readField(now, NumField{24, 2}));
        pick.Color_Show = int16_t(readField(now, NumField{26, 2}));
        pick.Color_Check = int16_t(readField(now, NumField{28, 1}));
        if (!Colour_Pick(pick, this))
            return; // no colour chosen: nothing changes
        QString &t = colourText();
        writeField(t, ColourField{screens::WorkBack_ColColour}, pick.Color_Value);
        writeField(t, NumField{24, 2}, pick.Color_Mode);
        writeField(t, NumField{26, 2}, pick.Color_Show);
        writeField(t, NumField{28, 1}, pick.Color_Check);
        CmdWin_Show(pick.Color_Value);
        PlayBack_Print();
    } catch (const std::exception &e) {
        Error_Show(QString::fromLocal8Bit(e.what()));
    }
}

void QM__PlayBack::ComboWin_Click(int16_t index)
{
    if (sys().Sys_Loading == 0)
        return;
    try {
        QString &t = colourText();
        // A list without a selection gives -1, which is stored as 0.
        const int entry = std::max(0, comboWin_.at(size_t(index))->currentIndex());
        if (index == 0) {
            writeField(t, NumField{screens::WorkBack_ColMode, 1}, entry);
            PlayBack_Print();
        } else {
            // Stored only: the switch time does not alter the picture, so nothing is painted.
            writeField(t, NumField{screens::WorkBack_ColSwitch, 4}, entry);
        }
    } catch (const std::exception &e) {
        Error_Show(QString::fromLocal8Bit(e.what()));
    }
}

void QM__PlayBack::SSCmdPic_Click()
{
    try {
        const QString p = cfg().Opt_ColorText.mid(Opt_ColorText_Width);
        auto choose = menuCmdHooks().QM_FileChoose;
        if (!choose) {
            MenuCmd_NotYet("SSCmdPic", 0);
            return;
        }
        const QString result = choose(SSCmdPic_Filter(), QM_ProPlay_Lang_Text(549), p);
        if (result == p)
            return; // also the outcome of a cancel
        QString &t = colourText();
        // The text was padded first, so left() gives the full fixed columns and the new pictures
        // start exactly at Opt_ColorText_Width, where they are read from.
        t = t.left(Opt_ColorText_Width) + result;
        Pictures_Show(result);
        PlayBack_Print();
    } catch (const std::exception &e) {
        Error_Show(QString::fromLocal8Bit(e.what()));
    }
}

void QM__PlayBack::closeEvent(QCloseEvent *e)
{
    // Form_QueryUnload: a close by the user only hides the dialog; it goes
    // with the main window at the end of the program.
    e->ignore();
    hide();
}

// The parent counts for the first call only; later calls bring the same dialog to the front. The
// result is null if its construction failed.
QM__PlayBack *IDD_QM_PlayBack(QWidget *parent)
{
    PlayBackState &st = playBack();
    try {
        if (!st.dialog)
            st.dialog = new QM__PlayBack(parent);
        st.dialog->show();
        st.dialog->raise();
        st.dialog->activateWindow();
    } catch (const std::exception &e) {
        Error_Show(QString::fromLocal8Bit(e.what()));
    }
    return st.dialog;
}

void PlayBack_Install(QM__MDI &mdi)
{
    // The hooks may outlive the window; the guarded pointer then reads as null and they do
    // nothing.
    QPointer<QM__MDI> m(&mdi);
    laterHooks().Play_Back_Show = [m] {
        if (m)
            Play_Back_Show(m->findChild<QWidget *>(QStringLiteral("Workspace")));
    };
    // The earlier handler is kept and gets each command that is not taken here, so several
    // installers can share Command_Later. Without one the answer is false.
    auto before = mdi.Command_Later;
    mdi.Command_Later = [m, before](const char *array, int16_t index) {
        if (std::strcmp(array, "I_HELP") == 0 && index == 8) {
            if (m)
                IDD_QM_PlayBack(m);
            return true;
        }
        return before ? before(array, index) : false;
    };
}

} // namespace qm::mainwin
