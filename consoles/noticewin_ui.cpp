/*
 * Builds and runs the floating notice window: a tool bar, a target list, a four-tab strip, a
 * preview and a file list. Construction creates the controls and hooks; Form_Load then fills them
 * and restores the stored place, and LIST_UpDn_ShowForm shows the window and starts its timer.
 * User events mostly end in calls to the notice model, whose state the window shares through
 * notice(). The tab in front decides the file pattern, the window number in Live_Win and which
 * insert buttons work. Sys_Loading gates the tab handler: at 0 it does nothing, so loading must
 * leave it at -1. Closing by the user hides the window, so its contents survive until the next
 * show.
 */
#include "consoles/noticewin_ui.h"

#include "consoles/consoleframe.h"
#include "consoles/filepanel.h"
#include "consoles/noticefile.h"
#include "consoles/noticemodel.h"
#include "consoles/noticetext_ui.h"
#include "consoles/noticevideo_ui.h"
#include "engine/playstate.h"
#include "layout/layoutmodel.h"
#include "mainwin/config.h"
#include "mainwin/mainwindow.h"
#include "mainwin/playcontrol.h"
#include "mainwin/screenlist.h"
#include "mainwin/startup.h"
#include "platform/context.h"
#include "platform/paths.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <exception>

namespace qm::consoles {

// The state lives in the program's context, not in a static here; it holds the window pointer and
// the hooks that can replace the message box and the file dialog.
NoticeWinState &noticeWin()
{
    return ctx().get<NoticeWinState>();
}

namespace {

// The window's design, in pixels.
constexpr int ToolbarHeight = 28;
constexpr int TabLeft = 2;
// 28 + 2 = 30. The preview starts 22 pixels lower, at 52, while the file panel starts level with
// the tab strip.
constexpr int TabTop = ToolbarHeight + 2;
constexpr int TabWidth = 436;
constexpr int TabHeight = 238;
constexpr int FileWidth = 150;
constexpr int PreviewTop = TabTop + 22;
constexpr int PreviewHeight = 91;
constexpr int ComboWidth = 120;

// In twips, as the rules give them.
constexpr double MinHeightTw = 3000;
// A twip is a fifteenth of a pixel here, so 2500 is about 167 pixels and the minimum height of
// 3000 is 200.
constexpr double PreviewWidthTw = 2500;
constexpr double StandardHeightTw = 4800;
constexpr double MarginTw = 150;

QString text(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

void plainBox(const QString &msg, const QString &title, int32_t style = MB_Warning)
{
    // A set hook takes the message and no dialog opens, so code driving the window is not held up
    // by a modal box.
    if (const auto &box = noticeWin().hooks.Plain_Box) {
        box(msg, title, style);
        return;
    }
    QMessageBox b(style == MB_Warning ? QMessageBox::Warning : QMessageBox::Information, title, msg,
                  QMessageBox::Ok, noticeWin().window);
    b.exec();
}

// The trap of the load and the tab strip: the plain box, title text 1.
template <class F> void trapped(F &&f)
{
    // A throw skips the rest of f, and the caller goes on after the box. State that must be right
    // either way belongs after the trapped call, as Form_Load does with Sys_Loading. Exceptions
    // not derived from std::exception pass through.
    try {
        f();
    } catch (const std::exception &e) {
        plainBox(QString::fromUtf8(e.what()), text(1));
    }
}

// The window icon's two pictures: a lit and a dim bell-coloured dot.
QIcon blinkIcon(int phase)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(phase == 0 ? QColor(240, 190, 30) : QColor(120, 80, 10));
    p.drawEllipse(1, 1, 14, 14);
    p.setBrush(Qt::white);
    p.drawRect(7, 4, 2, 6);
    p.drawRect(7, 11, 2, 2);
    return QIcon(pm);
}

QSize displaySize()
{
    // Without a primary screen a 1920 x 1080 display is assumed, so the place calculation still
    // has a size to work with.
    if (const QScreen *s = QGuiApplication::primaryScreen())
        return s->geometry().size();
    return QSize(1920, 1080);
}

// A stored filter "description(patterns)|patterns" pair as Qt writes it.
QString qtFilter(QString description, const QString &patterns)
{
    // The stored text may already carry its patterns in brackets; they are cut off so that they
    // don't appear twice. "Films(*.avi)" with "*.avi;*.mp4;" becomes "Films (*.avi *.mp4)". A
    // bracket at position 0 is left, since cutting there would leave no description.
    const qsizetype paren = description.indexOf(u'(');
    if (paren > 0)
        description = description.left(paren);
    // Qt separates patterns by spaces, the stored lists by semicolons. Skipping empty parts
    // absorbs a trailing semicolon such as the one in VcdPatterns.
    QStringList pats = patterns.split(u';', Qt::SkipEmptyParts);
    return description.trimmed() + QStringLiteral(" (") + pats.join(u' ') + u')';
}

// Serves twice: as the file list's pattern on the video tab and as the first filter of the video
// dialog.
const char *VideoPatterns =
    "*.dat;*.vob;*.avi;*.rm;*.rmvb;*.ram;*.mpg;*.mpeg;*.mpe;*.m1v;*.m2v;*.mpv2;*.mp2v;*.ogm;"
    "*.divx;*.wmv;*.wmp;*.wm;*.asf;*.asx;*.rpm;*.ra;*.rt;*.rp;*.smi;*.smil;*.mov;*.qt;"
    "*.gif;*.mp4;*.ts";
const char *VcdPatterns =
    "*.dat;*.vob;*.avi;*.rm;*.rmvb;*.ram;*.mpg;*.mpeg;*.mpe;*.m1v;*.m2v;*.mpv2;*.mp2v;*.ogm;"
    "*.divx;*.mp4;";
const char *WinPatterns = "*.wmv;*.wmp;*.wm;*.asf;*.asx;*.rpm;*.ra;*.rt;*.rp;*.smi;*.smil;*.mov;*.qt";

} // namespace

// Checks the two coordinates separately, so a bad left does not discard a good top. A window
// partly off the display keeps its place; one pushed wholly past the left or top edge is put back.
QPoint NoticeWin_Place(QPoint stored, QSize display, QSize window)
{
    // Compared in twips as stored: 15 x the place against the sizes.
    const double W = window.width() * 15.0, H = window.height() * 15.0;
    const double SW = display.width() * 15.0, SH = display.height() * 15.0;
    int left = stored.x(), top = stored.y();
    // 0 counts as never stored, so a window left exactly at the edge is centred on the next load.
    // For a 780 pixel window on a 1920 pixel display: (28800 - 11700) / 2 = 8550 twips, which is
    // 570 pixels.
    if (left == 0 || 15.0 * left <= -W || 15.0 * left > SW)
        left = NoticeWin_Px((SW - W) / 2.0);
    // The fallback differs from the left one: the window goes to the bottom of the display, not to
    // its middle.
    if (top == 0 || 15.0 * top <= -H || 15.0 * top > SH)
        top = NoticeWin_Px(SH - H);
    return QPoint(left, top);
}

// Takes the tab index: 1 text, 2 video, 3 layout file. The function tab 0 has no files and gets an
// empty pattern.
QString NoticeWin_Pattern(int tab)
{
    switch (tab) {
    case 1:
        return QStringLiteral("*.txt");
    case 2:
        return QString::fromLatin1(VideoPatterns);
    case 3:
        return QStringLiteral("*.zp?");
    default:
        return QString();
    }
}

// The strings go to the dialog in this order, so the first one is the filter it opens with. The
// video tab offers the full list first, then three narrower groups.
QStringList NoticeWin_Filters(int tab)
{
    switch (tab) {
    case 1:
        return {qtFilter(text(420), QStringLiteral("*.txt"))};
    case 2:
        return {qtFilter(text(423), QString::fromLatin1(VideoPatterns)),
                qtFilter(text(424), QString::fromLatin1(VcdPatterns)),
                qtFilter(text(425), QString::fromLatin1(WinPatterns)),
                qtFilter(text(426), QStringLiteral("*.gif"))};
    case 3:
        return {qtFilter(text(431), QStringLiteral("*.zp?"))};
    default:
        return {};
    }
}

// ---- the window -----------------------------------------------------------------------------

QM__PlayLive::QM__PlayLive(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint)
{
    setObjectName(QStringLiteral("QM__PlayLive"));
    // The order matters: buildPanels adds its pages to the tab strip and hands the preview to the
    // text panel, and sizeFor measures the tab strip and the file panel.
    buildControls();
    buildPanels();
    setMinimumHeight(NoticeWin_Px(MinHeightTw));
    resize(sizeFor(1));

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("TimerTime"));
    // Two ticks a second. The timer is not started here; it runs from LIST_UpDn_ShowForm until
    // Close_Step.
    timer_->setInterval(500);
    connect(timer_, &QTimer::timeout, this, &QM__PlayLive::TimerTime_Timer);

    // The model's boxes and the close of its tool bar come here.
    NoticeHooks &h = notice().hooks;
    h.Error_Box = [](const QString &msg, const QString &title) { plainBox(msg, title); };
    h.Close = [this] { Close_Step(); };

    // The language switch: captions first, then the panels refilled.
    QM_ProPlay_Window_Register(
        this, QStringLiteral("QM__PlayLive"), [this] { StatusBarList_Info(); }, [this] { LIST_UpDn(); });
}

QM__PlayLive::~QM__PlayLive()
{
    // The registered language callbacks capture this window, so they must go before it does.
    QM_ProPlay_Window_Unregister(this);
}

void QM__PlayLive::buildControls()
{
    // The operator tool bar: 1 page back, 2 page forward, 4 play, 5 pause,
    // 6 stop, 7 close, 9 insert the text line, 10 end it, 12 insert the
    // video, 13 end it, 18 help; 3, 8, 11 and 14 separate.
    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("ToolbarLive"));
    // The bar is far wider than the window, so it needs no work in resizeEvent. The target list is
    // raised there to stay visible above it.
    toolbar_->setGeometry(0, 0, 4000, ToolbarHeight);
    toolbar_->setIconSize(QSize(18, 18));
    // The numbers are the button codes passed to the model, not positions in the bar, hence the
    // jump from 14 to 18. SP_CustomBase marks a separator instead of an icon.
    const std::pair<int, QStyle::StandardPixmap> buttons[] = {
        {1, QStyle::SP_MediaSkipBackward}, {2, QStyle::SP_MediaSkipForward},
        {3, QStyle::SP_CustomBase},        {4, QStyle::SP_MediaPlay},
        {5, QStyle::SP_MediaPause},        {6, QStyle::SP_MediaStop},
        {7, QStyle::SP_DialogCloseButton}, {8, QStyle::SP_CustomBase},
        {9, QStyle::SP_FileIcon},          {10, QStyle::SP_BrowserStop},
        {11, QStyle::SP_CustomBase},       {12, QStyle::SP_DriveDVDIcon},
        {13, QStyle::SP_BrowserStop},      {14, QStyle::SP_CustomBase},
        {18, QStyle::SP_DialogHelpButton}};
    for (const auto &[index, icon] : buttons) {
        if (icon == QStyle::SP_CustomBase) {
            toolbar_->addSeparator();
            continue;
        }
        QAction *a = toolbar_->addAction(style()->standardIcon(icon), QString());
        a->setObjectName(QStringLiteral("ToolbarLive%1").arg(index));
        // Stored by button code, so tools_[12] is button 12. Separators store nothing, and
        // ToolbarButton callers must allow for null.
        tools_.at(static_cast<size_t>(index)) = a;
        const auto button = int16_t(index);
        connect(a, &QAction::triggered, this, [this, button] { ToolbarLive_ButtonClick(button); });
    }

    comboScreen_ = new QComboBox(this);
    comboScreen_->setObjectName(QStringLiteral("ComboScreen"));
    comboScreen_->setGeometry(0, 3, ComboWidth, 22);
    // Fires on changes made by code too, which is why Screen_Add blocks the list's signals while
    // it refills it.
    connect(comboScreen_, &QComboBox::currentIndexChanged, this,
            [this](int i) { ComboScreen_Click(static_cast<int16_t>(i)); });

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("SSTabMode"));
    tabs_->setGeometry(TabLeft, TabTop, TabWidth, TabHeight);

    auto *function = new QWidget;
    for (int i = 0; i < 3; ++i) {
        auto *r = new QRadioButton(function);
        r->setObjectName(QStringLiteral("OptSet%1").arg(i));
        r->setGeometry(16, 16 + 28 * i, 200, 24);
        // Switching from one radio button to another toggles both; reacting to the one turned on
        // gives a single resize.
        connect(r, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                OptSet_Click(static_cast<int16_t>(i));
        });
        optSet_.at(static_cast<size_t>(i)) = r;
    }
    tabs_->addTab(function, QString());

    // The layout-file tab: its box and button stay disabled.
    layoutTab_ = new QWidget;
    layoutBox_ = new QLineEdit(layoutTab_);
    layoutBox_->setObjectName(QStringLiteral("TextFilePlay2"));
    layoutBox_->setGeometry(8, 12, TabWidth - 60, 23);
    // Disabled, but still written to by QM__PlayLive_File_Kind for box 2.
    layoutBox_->setEnabled(false);
    layoutButton_ = new QToolButton(layoutTab_);
    layoutButton_->setObjectName(QStringLiteral("SSCmdFilePlay2"));
    layoutButton_->setGeometry(TabWidth - 48, 12, 25, 23);
    layoutButton_->setEnabled(false);

    // The preview and the file panel right of the tab strip.
    auto *preview = new NoticePreview(this);
    preview->setObjectName(QStringLiteral("PicDeom"));
    preview->setGeometry(TabLeft + TabWidth, PreviewTop, NoticeWin_Px(PreviewWidthTw), PreviewHeight);
    preview_ = preview;

    files_ = new FilePanel(this, QStringLiteral("*.zpp"));
    files_->setObjectName(QStringLiteral("SspFile0"));
    files_->SSCmdFilePlay()->setObjectName(QStringLiteral("SSCmdFilePlay0"));
    files_->TextFileBox()->setObjectName(QStringLiteral("TextFilePlay0"));
    files_->FileOpenBox()->setObjectName(QStringLiteral("FileOpenPlay0"));
    files_->setGeometry(TabLeft + TabWidth + preview->width(), TabTop, FileWidth, TabHeight);
    // The panel's open button runs the window's own dialog instead of the panel's, because the
    // filters and the target box depend on the tab in front.
    files_->model().hooks.Open_Override = [this] { trapped([this] { QM__PlayLive_File_Kind(0, 0); }); };
    files_->model().hooks.Activate = [this](const QString &name) { FileOpenPlay_DblClick(name); };
    files_->model().hooks.Error_Box = [](const QString &msg) { plainBox(msg, text(1)); };
    // A click shows the entry's name as the list's tool tip.
    connect(files_->FileOpenBox(), &QListWidget::currentTextChanged, this,
            [this](const QString &name) { files_->FileOpenBox()->setToolTip(name); });
}

void QM__PlayLive::buildPanels()
{
    // Created without a parent; addTab below makes the tab strip its owner.
    auto *textPanel = new NoticeTextPanel(nullptr);
    textPanel->setObjectName(QStringLiteral("NoticeTextPanel"));
    textPanel->setPreview(preview());
    // The text panel gets its menus just when the window was opened from the main window; with
    // another parent or none, setMenus is not called.
    if (auto *mdi = qobject_cast<QM__MDI *>(parentWidget()))
        textPanel->setMenus(&mdi->menus());
    textPanel_ = textPanel;
    // The effect frame stands right of the tab strip, in the window.
    if (QFrame *f = textPanel->FrameModeShow()) {
        // Moved out of its panel so that it can stand beside the tab strip; inside the page it
        // would be clipped. The panel keeps its pointer and still controls it, but the window now
        // owns it.
        f->setParent(this);
        f->hide();
    }

    // The video tab; its file button opens the window's dialog for the video box.
    auto *video = new NoticeVideoPanel(nullptr);
    video->setObjectName(QStringLiteral("NoticeVideoPanel"));
    connect(video, &NoticeVideoPanel::filePlayClicked, this,
            [this] { trapped([this] { QM__PlayLive_File_Kind(0, 1); }); });
    if (QFrame *f = video->FrameModeShow()) {
        f->setParent(this);
        f->hide();
    }
    videoPanel_ = video;

    // Together with the function page added earlier this fixes the indexes 0 function, 1 text, 2
    // video, 3 layout. The patterns, captions and tab handling all count on that order.
    tabs_->addTab(textPanel_, QString());
    tabs_->addTab(videoPanel_, QString());
    tabs_->addTab(layoutTab_, QString());
    // Connected after the pages are in, so that adding them does not run the handler on a
    // half-built window.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int) { SSTabMode_Click(); });

    // The mode frames right of the tab strip, over the preview.
    for (QWidget *f : {static_cast<QWidget *>(textPanel->FrameModeShow()),
                       static_cast<QWidget *>(video->FrameModeShow())}) {
        if (!f)
            continue;
        // Left is 2 + 436 - 1 = 437, a pixel over the tab strip's edge. The top is lowered by 200
        // twips, about 13 pixels, and the height is cut by the same amount so the bottoms line up.
        f->setGeometry(tabs_->x() + tabs_->width() - 1, tabs_->y() + NoticeWin_Px(200), 260,
                       tabs_->height() - NoticeWin_Px(200));
    }
}

QAction *QM__PlayLive::ToolbarButton(int button) const
{
    // Null for a number outside the array as well as for a separator, so a caller can loop over a
    // range such as 9 to 13 without knowing the gaps.
    return button >= 0 && button < int(tools_.size()) ? tools_.at(static_cast<size_t>(button)) : nullptr;
}

QLineEdit *QM__PlayLive::TextFilePlay(int index) const
{
    switch (index) {
    case 0:
        return files_->TextFileBox();
    case 1:
        return videoPanel()->TextFilePlay();
    case 2:
        return layoutBox_;
    default:
        return nullptr;
    }
}

QToolButton *QM__PlayLive::SSCmdFilePlay(int index) const
{
    switch (index) {
    case 0:
        return files_->SSCmdFilePlay();
    case 1:
        return videoPanel()->SSCmdFilePlay();
    case 2:
        return layoutButton_;
    default:
        return nullptr;
    }
}

NoticeVideoPanel *QM__PlayLive::videoPanel() const
{
    // The member is a plain widget pointer and the cast is unchecked, so nothing but the
    // NoticeVideoPanel from buildPanels may be stored in it.
    return static_cast<NoticeVideoPanel *>(videoPanel_.data());
}

NoticeTextPanel *QM__PlayLive::textPanel() const
{
    return static_cast<NoticeTextPanel *>(textPanel_.data());
}

NoticePreview *QM__PlayLive::preview() const
{
    return static_cast<NoticePreview *>(preview_.data());
}

QString QM__PlayLive::Video_Path() const
{
    return videoPanel()->videoPath();
}

void QM__PlayLive::Video_Path_Set(const QString &path)
{
    // Goes through the panel's box, so a changed path also clears the item's time window and
    // title.
    videoPanel()->setVideoPath(path);
}

QSize QM__PlayLive::sizeFor(int index) const
{
    // From the tab strip's right and bottom edges plus a margin of 10 pixels: (438 x 15 + 150) /
    // 15 = 448 wide and (268 x 15 + 150) / 15 = 278 high. The general width adds the file panel
    // and the preview, about 765 in all.
    const int c = NoticeWin_Px((tabs_->x() + tabs_->width()) * 15.0 + MarginTw);
    const int d = NoticeWin_Px((tabs_->y() + tabs_->height()) * 15.0 + MarginTw);
    const int general = c + files_->width() + NoticeWin_Px(PreviewWidthTw);
    switch (index) {
    case 0:
        return QSize(c, d);
    case 2:
        // Same width as the general size, but 4800 twips high, which is 320 pixels.
        return QSize(general, NoticeWin_Px(StandardHeightTw));
    default:
        return QSize(general, d);
    }
}

// ---- load, captions, filling ----------------------------------------------------------------

void QM__PlayLive::Form_Load()
{
    // The order inside counts: captions before LIST_UpDn, because captions clear the display-mode
    // list's choice, and LIST_UpDn before the tab is chosen, because it leaves Sys_Loading at -1
    // and SSTabMode_Click ignores calls at 0.
    trapped([this] {
        StatusBarList_Info();
        // Every font of the display, in the platform's order.
        if (auto *t = textPanel(); t && t->ComboWordFont()) {
            t->ComboWordFont()->clear();
            t->ComboWordFont()->addItems(QFontDatabase::families());
        }
        // The working copy, copied into the current screen's notice page.
        Notice_Build();
        Screen_Add(0);
        // The place, from the size as created (with the window system's frame
        // once it knows it).
        winId();
        mainwin::ConfigState &c = mainwin::cfg();
        const QPoint p = NoticeWin_Place(QPoint(c.Opt_PlayLeft[1], c.Opt_PlayTop[1]), displaySize(),
                                         frameGeometry().size());
        // The corrected place is written back, so the configuration no longer holds an unusable
        // one.
        c.Opt_PlayLeft[1] = p.x();
        c.Opt_PlayTop[1] = p.y();
        move(p);
        QM__PlayLive_Ready_Set();
        LIST_UpDn();
        // The general size; then the text tab.
        if (optSet_[1]->isChecked())
            OptSet_Click(1);
        else
            optSet_[1]->setChecked(true);
        // Choosing a tab or radio button that is already current emits no signal. In that case the
        // handler is called directly, so its setup runs either way.
        if (tabs_->currentIndex() == 1)
            SSTabMode_Click();
        else
            tabs_->setCurrentIndex(1);
    });
    // Set again outside the trap: if the load threw while the flag was 0, the handlers would
    // otherwise stay dead for good.
    sys().Sys_Loading = -1;
    // The file list starts in the configured folder, or in the program's folder when none is set.
    liveFolder_ = mainwin::startup().Sys_FilePath;
    if (liveFolder_.isEmpty())
        liveFolder_ = path::appPath();
    files_->Folder_Load(liveFolder_);
    files_->Views_Refresh();
    if (auto *t = textPanel(); t && t->TextWord()) {
        QFont f = t->TextWord()->font();
        f.setPointSize(12);
        t->TextWord()->setFont(f);
    }
    if (auto *p = preview())
        p->ImageShow_Place(QRect(QPoint(0, 0), p->size()));
    loaded_ = true;
}

void QM__PlayLive::StatusBarList_Info()
{
    trapped([this] {
        setWindowTitle(text(3301));
        // The four tab captions are consecutive texts, 3302 to 3305; the radio buttons use 256 to
        // 258 in the same way.
        for (int i = 0; i < 4; ++i)
            tabs_->setTabText(i, text(3302 + i));
        for (int i = 0; i < 3; ++i)
            optSet_.at(static_cast<size_t>(i))->setText(text(256 + i));
        const std::pair<int, int32_t> tips[] = {{1, 189}, {2, 190},  {4, 2793},  {5, 2786},  {6, 2794},
                                                {7, 626}, {9, 3303}, {10, 2794}, {12, 3304}, {13, 2794}};
        // The table must name real buttons: the entry is used without a null check, and a
        // separator's code would have no action behind it.
        for (const auto &[button, n] : tips)
            tools_.at(static_cast<size_t>(button))->setToolTip(text(n));
        files_->Tips_Set(text(615), text(616), text(617));
        QFont f = files_->FileOpenBox()->font();
        f.setFamily(lang().Sys_FontName);
        files_->FileOpenBox()->setFont(f);
        if (auto *t = textPanel())
            t->captions();
        if (auto *v = videoPanel())
            v->captions();
    });
}

void QM__PlayLive::LIST_UpDn()
{
    if (auto *t = textPanel())
        t->fill();
    if (auto *v = videoPanel())
        v->fill();
    // The video panel's fill restores the flag it found, which may be 0; this leaves the handlers
    // active whatever it was.
    sys().Sys_Loading = -1;
}

void QM__PlayLive::QM__PlayLive_Ready_Set()
{
    sys().Sys_Loading = 0;
    sys().Sys_Loading = -1;
}

void QM__PlayLive::LIST_UpDn_ShowForm()
{
    // Changing a window flag hides the widget in Qt, so show must follow it.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    show();
    raise();
    // Paired with Close_Step, which clears the flag and stops the timer. NoticeWin_Place_Now
    // relies on the flag to tell whether the window is on show.
    mainwin::cfg().Opt_PlayShow[1] = 1;
    timer_->start();
}

// ---- target list --------------------------------------------------------------------------

void QM__PlayLive::Screen_Add(int16_t mode)
{
    // The entries and the choice are the model's; the list shows them.
    Live_Screen_Add(mode);
    const NoticeState &n = notice();
    // Clearing and refilling would emit index changes, and ComboScreen_Click would hand them to
    // the model as if the user had picked a screen.
    const QSignalBlocker quiet(comboScreen_);
    if (mode == 0) {
        comboScreen_->clear();
        comboScreen_->addItems(n.Live_Entries);
        comboScreen_->setCurrentIndex(n.Live_Choice);
        comboScreen_->setEnabled(n.Live_ChoiceEnabled);
        return;
    }
    // Other modes just rename entries in place, from 1 on: entry 0 and the current choice stay
    // untouched. Both lengths are checked because the list may differ from the model's until the
    // next mode 0 call.
    for (int i = 1; i < n.Live_Entries.size() && i < comboScreen_->count(); ++i)
        comboScreen_->setItemText(i, n.Live_Entries[i]);
}

void QM__PlayLive::ComboScreen_Click(int16_t entry)
{
    Live_ComboScreen_Click(entry);
}

// ---- sizes, resize, tabs ----------------------------------------------------------------------

void QM__PlayLive::OptSet_Click(int16_t index)
{
    // The position is taken before the resize and set again afterwards, so a change of size does
    // not shift the window.
    const QPoint keep = pos();
    files_->show();
    preview_->show();
    // Goes back to the design width first; resizeEvent may then stretch it to fill the gap up to
    // the file panel.
    preview_->resize(NoticeWin_Px(PreviewWidthTw), preview_->height());
    if (index == 0) {
        files_->hide();
        preview_->hide();
    }
    resize(sizeFor(index));
    move(keep);
}

void QM__PlayLive::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    if (isMinimized())
        return;
    const double minH = NoticeWin_Px(MinHeightTw);
    // The inner resize raises its own event, which does the layout at the right height; going on
    // here would use the old one.
    if (height() < minH) {
        resize(width(), int(minH));
        return;
    }
    const int W = width(), H = height();
    comboScreen_->move(W - comboScreen_->width() - NoticeWin_Px(200), comboScreen_->y());
    comboScreen_->raise();
    files_->move(W - files_->width() - NoticeWin_Px(MarginTw), files_->y());
    // The preview fills the space up to the file panel. At the small size the panel lands at 448 -
    // 150 - 10 = 288, left of the preview at 438, so the result is negative and the old width is
    // kept.
    const double w = (files_->x() - preview_->x()) * 15.0 - 5;
    if (w > 100)
        preview_->resize(NoticeWin_Px(w), preview_->height());
    if (auto *p = preview())
        p->ImageShow_Place(QRect(QPoint(0, 0), p->size()));
    // At least 40 pixels, so a low window cannot give the list a zero or negative height.
    files_->resize(files_->width(), std::max(40, H - files_->y() - NoticeWin_Px(200)));
}

void QM__PlayLive::SSTabMode_Click()
{
    if (sys().Sys_Loading == 0)
        return;
    trapped([this] {
        const int tab = tabs_->currentIndex();
        NoticeState &n = notice();
        if (tab == 3) {
            // The layout-file tab shows the video tab instead.
            tabs_->setCurrentIndex(2);
            return;
        }
        // 0 is the text window and 1 the video window. The function tab changes nothing, so the
        // last choice stays in focus.
        if (tab == 1)
            n.Live_Win = 0;
        else if (tab == 2)
            n.Live_Win = 1;
        // Mode 1 just sets the file list's pattern for the new tab; no dialog opens.
        QM__PlayLive_File_Kind(1, 0);
        qm::layout().Cur_FileKind = Live_Item().FileInfo.left(2);
        const bool files = tab == 1 || tab == 2;
        files_->setEnabled(files);
        files_->FileOpenBox()->setEnabled(files);
        files_->TextFileBox()->setEnabled(files);
        insertButtons();
        if (auto *t = textPanel(); t && t->FrameModeShow())
            t->FrameModeShow()->hide();
    });
}

void QM__PlayLive::insertButtons()
{
    const int tab = tabs_->currentIndex();
    // Everything is switched off first, then the branch for the current tab turns its own pair on.
    // On the function tab both pairs stay off.
    for (int b = 9; b <= 13; ++b)
        if (QAction *a = ToolbarButton(b))
            a->setEnabled(false);
    const NoticeState &n = notice();
    const int16_t s = n.Live_Screen;
    auto playing = [s](int w) {
        // The screen number is checked first, so Screen_NoticeWin is not asked about a screen
        // outside 1 to Screen_CountDim.
        return s >= 1 && s <= qm::layout().Screen_CountDim && play::Screen_NoticeWin(w, s) > 0;
    };
    if (tab == 1) {
        tools_[9]->setEnabled(true);
        // The end button works just while something plays: the text line is looked up as notice
        // window 2, the video as 1. These are not the Live_Win values.
        tools_[10]->setEnabled(playing(2));
    } else if (tab == 2) {
        tools_[12]->setEnabled(true);
        tools_[13]->setEnabled(playing(1));
    }
}

// ---- files --------------------------------------------------------------------------------

void QM__PlayLive::QM__PlayLive_File_Kind(int16_t mode, int16_t box)
{
    const int tab = tabs_->currentIndex();
    if (tab == 0)
        return;
    try {
        if (mode == 1) {
            files_->model().Pattern_Set(NoticeWin_Pattern(tab));
            return;
        }
        // Stays empty when the dialog is cancelled. A hook may return no value or an empty path;
        // both end the call without changes.
        std::optional<QString> chosen;
        if (const auto &dialog = noticeWin().hooks.File_Dialog) {
            chosen = dialog(text(430), NoticeWin_Filters(tab));
        } else {
            const QString p = QFileDialog::getOpenFileName(this, text(430), QString(),
                                                           NoticeWin_Filters(tab).join(QStringLiteral(";;")));
            if (!p.isEmpty())
                chosen = p;
        }
        if (!chosen || chosen->isEmpty())
            return;
        const QString path = *chosen;
        const qsizetype sep = path::lastSeparator(path);
        // The separator is kept: "/films/a.mp4" gives "/films/". A bare name gives an empty
        // folder, and the list then stays where it is.
        liveFolder_ = sep >= 0 ? path.left(sep + 1) : QString();
        // The tab overrules the box passed in, so the file panel's open button, which passes 0,
        // fills the video box while the video tab is in front. On the text tab the choice just
        // moves the list.
        if (tab == 2)
            box = 1;
        else if (tab == 3)
            box = 2;
        if (box == 1)
            Video_Path_Set(path);
        else if (box == 2)
            layoutBox_->setText(path);
        // The list moves to the chosen file's folder with the tab's pattern
        // (the folder box shows that folder).
        files_->model().Pattern_Set(NoticeWin_Pattern(tab));
        if (!liveFolder_.isEmpty())
            files_->Folder_Load(liveFolder_);
        files_->Views_Refresh();
    } catch (const std::exception &e) {
        QM_ProPlay_MsgBox_Info(QString::fromUtf8(e.what()), MB_Warning, text(1));
    }
}

void QM__PlayLive::FileOpenPlay_DblClick(const QString &name)
{
    const int tab = tabs_->currentIndex();
    // The tab, folder and name decide what the entry is; this method merely sends the result to
    // the control that shows it.
    const NoticeListOpen o = NoticeList_Open(tab, files_->model().Folder(), name);
    switch (o.kind) {
    case NoticeListOpen::Text:
        if (auto *t = textPanel())
            t->TextWord_SetText(o.text);
        break;
    case NoticeListOpen::Picture:
        if (auto *p = preview())
            p->ImageShow_Set(o.picture);
        break;
    case NoticeListOpen::VideoPath:
        Video_Path_Set(o.path);
        break;
    case NoticeListOpen::Error:
        QM_ProPlay_MsgBox_Info(o.error, MB_Warning, text(1));
        break;
    case NoticeListOpen::Nothing:
        break;
    }
}

// ---- tool bar, timer, close ---------------------------------------------------------------------

void QM__PlayLive::ToolbarLive_ButtonClick(int16_t button)
{
    NoticeState &n = notice();
    switch (button) {
    case 7:
        Close_Step();
        return;
    case 9:
    case 12:
        // The insertion reads the video file box; an empty one is refused.
        n.Live_VideoPath = Video_Path();
        // The qualified name picks the model's function; unqualified, the call would find this
        // method and recurse. When it succeeds, the end button is enabled, which is the next code:
        // 9 gives 10, 12 gives 13.
        if (qm::consoles::ToolbarLive_ButtonClick(button))
            tools_.at(static_cast<size_t>(button + 1))->setEnabled(true);
        return;
    case 10:
    case 13:
        qm::consoles::ToolbarLive_ButtonClick(button);
        // Once ended there is nothing more to end; the button comes back with the next insertion
        // or when insertButtons finds the item playing.
        tools_.at(static_cast<size_t>(button))->setEnabled(false);
        return;
    case 18:
        if (const auto &help = consoleHooks().Help_Info)
            help(10066);
        return;
    default:
        qm::consoles::ToolbarLive_ButtonClick(button);
        return;
    }
}

void QM__PlayLive::TimerTime_Timer()
{
    const NoticeTick t = Notice_Tick();
    setWindowTitle(t.caption);
    // The icon is 1 or 2 for the two pictures, drawn as phase 0 or 1. At 0 the present icon stays
    // and just the caption changes.
    if (t.icon > 0) {
        iconShown_ = t.icon - 1;
        setWindowIcon(blinkIcon(iconShown_));
    }
}

void QM__PlayLive::Close_Step()
{
    hide();
    mainwin::ConfigState &c = mainwin::cfg();
    // Saved in pixels for NoticeWin_Place to check on the next load.
    c.Opt_PlayLeft[1] = pos().x();
    c.Opt_PlayTop[1] = pos().y();
    c.Opt_PlayShow[1] = 0;
    timer_->stop();
    // The play bar is brought up just while Play_Showing is 1, and if its hook is set.
    if (sys().Play_Showing == 1)
        if (const auto &show = mainwin::playControlHooks().PlayBar_Show)
            show();
}

void QM__PlayLive::closeEvent(QCloseEvent *e)
{
    // A close by the user only hides the window; the program's end closes it.
    if (e->spontaneous())
        e->ignore();
    else
        QWidget::closeEvent(e);
    // Runs for both kinds of close, so the place is saved and the timer stopped at the program's
    // end too. Afterwards Opt_PlayShow is 0, so NoticeWin_Place_Now has to be asked before the
    // close.
    Close_Step();
}

// ---- the one window ---------------------------------------------------------------------------

QM__PlayLive *NoticeWin_ShowForm(QWidget *parent)
{
    NoticeWinState &st = noticeWin();
    // Loading happens once for each window created; later calls reuse it with its contents and
    // ignore the parent. The pointer is stored before Form_Load, so message boxes raised during
    // the load already have the window as parent.
    if (!st.window) {
        st.window = new QM__PlayLive(parent);
        st.window->Form_Load();
    }
    st.window->LIST_UpDn_ShowForm();
    return st.window;
}

QM__PlayLive *NoticeWin_Window()
{
    // Null until NoticeWin_ShowForm has created the window; a hidden window is still returned.
    return noticeWin().window;
}

std::optional<QPoint> NoticeWin_Place_Now()
{
    QM__PlayLive *w = noticeWin().window;
    // No place is given for a window that does not exist, is marked as hidden or is minimized, so
    // a caller cannot mistake such a position for one the user chose.
    if (!w || mainwin::cfg().Opt_PlayShow[1] != 1 || w->isMinimized())
        return std::nullopt;
    return w->pos();
}

} // namespace qm::consoles
