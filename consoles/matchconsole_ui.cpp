/*
 * Builds the fixed-size operator window for scoring a match and keeps its controls in step with
 * the match model, which holds scores, clock and settings. Handlers call model functions, and
 * three refreshers copy state back: LIST_UpDn for lists, times and options, buttonsFollow for what
 * is enabled, panelsShow for the two score panels. A half-second timer polls the model.
 * MatchConsole_Open creates the window once and Form_Load fills it, texts before values, because
 * the value pass selects entries that the text pass adds. A close by the user hides the window or
 * starts the program's exit.
 */
#include "consoles/matchconsole_ui.h"

#include "consoles/filelist.h"
#include "consoles/filepanel.h"
#include "consoles/matchmodel.h"
#include "layout/layoutmodel.h"
#include "mainwin/filecmds.h"
#include "mainwin/mainwindow.h"
#include "mainwin/playcmd.h"
#include "mainwin/screenlist.h"
#include "mainwin/shutdown.h"
#include "mainwin/startup.h"
#include "platform/context.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "services/textfields.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include <exception>

namespace qm::consoles {

// Keeps the window pointer in the program context: MatchConsole_Open fills it and
// MatchConsole_Window reads it.
MatchWindowState &matchWindow()
{
    return ctx().get<MatchWindowState>();
}

namespace {

// The controls are placed by fixed pixel numbers that fit this size, so a change here means
// checking the geometry in the constructor again.
constexpr int WinWidth = 467, WinHeight = 212;

QString text(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

// Sys_Loading at 0 while the controls fill, then back to what it was.
struct Filling {
    int16_t before;
    // The old value is saved before the body clears the flag, and each instance restores what it
    // found, so nested fills unwind in the right order.
    Filling() : before(sys().Sys_Loading) { sys().Sys_Loading = 0; }
    ~Filling() { sys().Sys_Loading = before; }
};

// The console's pictures, drawn at 16 x 16: the tool bar's (the blink's lit
// and dim dots, continue, pause, start, stop, play, info, settings, help),
// the picture buttons' (rounds editor, swap, clear, restart, close, save,
// new) and the page and play keys'.
enum class Art {
    Lit,
    Dim,
    Continue,
    Pause,
    Start,
    Stop,
    Play,
    Info,
    Settings,
    Help,
    Edit,
    Swap,
    Clear,
    Restart,
    Close,
    Save,
    New,
    PageBack,
    PageForward,
    PlayKey,
    StopKey,
};

// Paints on a transparent pixmap, so whatever a case leaves bare shows the button behind it. An
// Art value without a case would give an empty icon.
QIcon picture(Art art)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 40, 40), green(30, 150, 60), red(200, 40, 30), blue(40, 90, 190);
    // Fills a triangle in the box x, y, w, h with its tip at the middle of the right or left side:
    // 3, 2, 11, 12 pointing right gives the corners (3,2), (14,8) and (3,14).
    const auto triangle = [&p](qreal x, qreal y, qreal w, qreal h, bool right, const QColor &c) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        const QPointF pts[] = {right ? QPointF(x, y) : QPointF(x + w, y),
                               right ? QPointF(x + w, y + h / 2) : QPointF(x, y + h / 2),
                               right ? QPointF(x, y + h) : QPointF(x + w, y + h)};
        p.drawPolygon(pts, 3);
    };
    const auto letter = [&p](const QString &t, const QColor &c) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(1, 1, 14, 14);
        QFont f = p.font();
        f.setPixelSize(11);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, t);
    };
    switch (art) {
    case Art::Lit:
    case Art::Dim:
        p.setBrush(art == Art::Lit ? QColor(230, 40, 30) : QColor(90, 20, 20));
        p.setPen(Qt::NoPen);
        p.drawEllipse(2, 2, 12, 12);
        break;
    case Art::Continue:
    case Art::Start:
        triangle(3, 2, 11, 12, true, green);
        break;
    case Art::Pause:
        p.fillRect(3, 2, 4, 12, blue);
        p.fillRect(9, 2, 4, 12, blue);
        break;
    case Art::Stop:
    case Art::StopKey:
        p.fillRect(3, 3, 10, 10, red);
        break;
    case Art::Play:
        p.setPen(QPen(ink, 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(1.5, 2.5, 13, 9));
        p.drawLine(QPointF(5, 14.5), QPointF(11, 14.5));
        triangle(6, 4, 5, 6, true, green);
        break;
    case Art::Info:
        letter(QStringLiteral("i"), blue);
        break;
    case Art::Settings:
        p.setPen(QPen(ink, 2.4, Qt::SolidLine, Qt::RoundCap));
        // Eight teeth, 45 degrees apart, each drawn from 4.5 to 6.8 pixels off the centre. Save
        // and restore keep the turns from adding up.
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(8, 8);
            p.rotate(45.0 * i);
            p.drawLine(QPointF(0, 4.5), QPointF(0, 6.8));
            p.restore();
        }
        p.setPen(QPen(ink, 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(8, 8), 3.8, 3.8);
        break;
    case Art::Help:
        letter(QStringLiteral("?"), green);
        break;
    case Art::Edit:
        p.setPen(QPen(ink, 1.2));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 1.5, 10, 13));
        // y takes 4, 7 and 10, which gives three text lines; the half pixel centres each on a
        // pixel row.
        for (int y = 4; y <= 12; y += 3)
            p.drawLine(QPointF(4.5, y + 0.5), QPointF(10.5, y + 0.5));
        break;
    case Art::Swap:
        triangle(10, 1, 5, 6, true, blue);
        p.fillRect(2, 3, 9, 2, blue);
        triangle(1, 9, 5, 6, false, red);
        p.fillRect(5, 11, 9, 2, red);
        break;
    case Art::Clear:
    case Art::Close:
        p.setPen(QPen(art == Art::Clear ? red : ink, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
        break;
    case Art::Restart:
        p.setPen(QPen(green, 2.0, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock:
        // this starts at the top and sweeps 270 degrees round the left side to three o'clock. The
        // arrow head sits at the top end.
        p.drawArc(QRectF(2.5, 2.5, 11, 11), 90 * 16, 270 * 16);
        triangle(7, 0, 5, 6, true, green);
        break;
    case Art::Save:
        p.fillRect(2, 2, 12, 12, blue);
        p.fillRect(4, 2, 8, 5, Qt::white);
        p.fillRect(5, 10, 6, 4, QColor(200, 200, 200));
        break;
    case Art::New:
        p.setPen(QPen(ink, 1.2));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3.5, 1.5, 9, 13));
        p.setPen(QPen(green, 2.0));
        p.drawLine(QPointF(8, 5), QPointF(8, 11));
        p.drawLine(QPointF(5, 8), QPointF(11, 8));
        break;
    case Art::PageBack:
        triangle(2, 2, 6, 12, false, ink);
        triangle(8, 2, 6, 12, false, ink);
        break;
    case Art::PageForward:
        triangle(2, 2, 6, 12, true, ink);
        triangle(8, 2, 6, 12, true, ink);
        break;
    case Art::PlayKey:
        triangle(3, 2, 11, 12, true, green);
        break;
    }
    // Painting ends before the pixmap goes into the icon, so the icon takes the finished picture.
    p.end();
    return QIcon(pm);
}

// The face of the font the language names for the console's lists, boxes,
// panels and score buttons (none named: as it is).
void nameFont(QWidget *w)
{
    // Only the family changes; size and weight stay. With an empty name the widget keeps the face
    // it has, even one set for an earlier language.
    const QString name = lang().Sys_FontName;
    if (!w || name.isEmpty())
        return;
    QFont f = w->font();
    f.setFamily(name);
    w->setFont(f);
}

template <class F>
void guarded(F &&f)
{
    // A std::exception ends f early and becomes an error box here instead of unwinding into Qt's
    // event dispatch. Steps of f after the throw are skipped.
    try {
        f();
    } catch (const std::exception &e) {
        QM_ProPlay_MsgBox_Error(QString::fromLocal8Bit(e.what()));
    }
}

} // namespace

// Only builds and connects the controls; texts come from StatusBarList_Info and values from
// LIST_UpDn. The work mode is read once here: in mode 7 the console is a window of its own,
// otherwise a tool window. The handlers capture this and look the controls up when they run, so
// they may name controls that are created further down.
QM__PlayScore::QM__PlayScore(QM__MDI *mdi, QWidget *parent)
    : QWidget(parent, (sys().Sys_WorkMode == 7 ? Qt::Window : Qt::Tool) | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      mdi_(mdi)
{
    setObjectName(QStringLiteral("QM__PlayScore"));
    setFixedSize(WinWidth, WinHeight);

    // The tool bar: 1 start, 2 pause, 3 stop, 5 the two score panels, 7 play,
    // 8 info, 10 settings, 11 help; 4, 6 and 9 separate.
    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("ToolbarMenu"));
    toolbar_->setGeometry(0, 0, WinWidth, 30);
    // Pictures only: the captions are the buttons' tips.
    toolbar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolbar_->setIconSize(QSize(16, 16));
    // The array index is the button's number, not its position, so ToolbarMenu(7) finds the play
    // button. Numbers 0, 4, 5, 6 and 9 get no action here.
    auto tool = [this](int index) {
        QAction *a = toolbar_->addAction(QString());
        a->setObjectName(QStringLiteral("ToolbarMenu%1").arg(index));
        tools_.at(static_cast<size_t>(index)) = a;
        return a;
    };
    tool(1)->setIcon(picture(Art::Start));
    // buttonsFollow runs after each clock command because the command changes which of start,
    // pause and stop may be pressed next.
    connect(tools_[1], &QAction::triggered, this, [this] {
        QM__PlayScore_Clock_Do(1);
        buttonsFollow();
    });
    tool(2)->setIcon(picture(Art::Pause));
    connect(tools_[2], &QAction::triggered, this, [this] {
        QM__PlayScore_Clock_Do(2);
        buttonsFollow();
    });
    tool(3)->setIcon(picture(Art::Stop));
    connect(tools_[3], &QAction::triggered, this, [this] {
        QM__PlayScore_Clock_Do(3);
        buttonsFollow();
    });
    toolbar_->addSeparator();
    panelNow_ = new QToolButton(toolbar_);
    panelNow_->setObjectName(QStringLiteral("SSpPageNo"));
    panelNow_->setMinimumWidth(56);
    toolbar_->addWidget(panelNow_);
    connect(panelNow_, &QToolButton::clicked, this, [] { SSpPageNo_Click(); });
    panelLast_ = new QLabel(toolbar_);
    panelLast_->setObjectName(QStringLiteral("SSpMode0"));
    panelLast_->setMinimumWidth(48);
    panelLast_->setAlignment(Qt::AlignCenter);
    panelLast_->setFrameShape(QFrame::Panel);
    panelLast_->setFrameShadow(QFrame::Sunken);
    toolbar_->addWidget(panelLast_);
    toolbar_->addSeparator();
    tool(7)->setIcon(picture(Art::Play));
    connect(tools_[7], &QAction::triggered, this, [this] {
        QM_Playing_Score();
        // Top-most again at its place after each toggle.
        raise();
    });
    tool(8)->setIcon(picture(Art::Info));
    tools_[8]->setEnabled(false);
    toolbar_->addSeparator();
    tool(10)->setIcon(picture(Art::Settings));
    // Settings_Toggle flips the stored state and its result decides the visibility. The panel lies
    // over the other controls, so it has to be raised when shown.
    connect(tools_[10], &QAction::triggered, this, [this] {
        tabs_->setVisible(Settings_Toggle());
        if (tabs_->isVisible())
            tabs_->raise();
    });
    tool(11)->setIcon(picture(Art::Help));
    connect(tools_[11], &QAction::triggered, this, [] { Help_Click(); });

    // The round list, its editor button, swap and clear.
    labRound_ = new QLabel(this);
    labRound_->setGeometry(4, 36, 34, 20);
    comboRound_ = new QComboBox(this);
    comboRound_->setObjectName(QStringLiteral("ComboNo0"));
    comboRound_->setGeometry(40, 34, 130, 22);
    // activated comes only from a choice by the user, so LIST_UpDn can refill the list and set its
    // index without calling ComboNo_Click.
    connect(comboRound_, &QComboBox::activated, this, [](int i) { ComboNo_Click(int16_t(i)); });
    const char *noNoNames[] = {"CmdNoNo0", "CmdNoNo1", "CmdNoNo2", "CmdNoNo3"};
    for (int i = 0; i < 4; ++i) {
        auto *b = new QPushButton(this);
        b->setObjectName(QLatin1String(noNoNames[i]));
        cmdNoNo_.at(static_cast<size_t>(i)) = b;
    }
    cmdNoNo_[0]->setGeometry(172, 34, 24, 22);
    const Art noNoArt[] = {Art::Edit, Art::Swap, Art::Clear, Art::Restart};
    for (int i = 0; i < 4; ++i)
        cmdNoNo_.at(static_cast<size_t>(i))->setIcon(picture(noNoArt[i]));
    cmdNoNo_[1]->setGeometry(200, 34, 70, 22);
    cmdNoNo_[2]->setGeometry(274, 34, 50, 22);
    // Each opening refills the editor from the stored rounds, so text left behind by closing
    // without saving is dropped.
    connect(cmdNoNo_[0], &QPushButton::clicked, this, [this] {
        roundsText_->setPlainText(match().Score_Rounds);
        roundsFrame_->show();
        roundsFrame_->raise();
    });
    // The model changes the score first; panelsShow then copies the new panel texts. Clear below
    // works the same way.
    connect(cmdNoNo_[1], &QPushButton::clicked, this, [this] {
        CmdNoNo_Click(1);
        panelsShow();
    });
    connect(cmdNoNo_[2], &QPushButton::clicked, this, [this] {
        CmdNoNo_Click(2);
        panelsShow();
    });
    connect(cmdNoNo_[3], &QPushButton::clicked, this, [] { CmdNoNo_Click(3); });

    // The count direction.
    directionFrame_ = new QFrame(this);
    directionFrame_->setFrameShape(QFrame::StyledPanel);
    directionFrame_->setGeometry(4, 172, 240, 28);
    for (int i = 0; i < 2; ++i) {
        auto *r = new QRadioButton(directionFrame_);
        r->setObjectName(QStringLiteral("OptSet%1").arg(i));
        r->setGeometry(4 + 116 * i, 3, 112, 22);
        // clicked is not sent by setChecked, so LIST_UpDn can set the direction without reporting
        // it back as a choice.
        connect(r, &QRadioButton::clicked, this, [i] { OptSet_Click(int16_t(i)); });
        optSet_.at(static_cast<size_t>(i)) = r;
    }

    // The times: match, restart (with its button), automatic start (ticked or not).
    const int timeX[] = {4, 160, 316};
    for (int i = 0; i < 3; ++i) {
        auto *l = new QLabel(this);
        l->setGeometry(timeX[i], 64, 60, 20);
        labTime_.at(static_cast<size_t>(i)) = l;
        auto *p = new QTimeEdit(this);
        p->setObjectName(QStringLiteral("DTPickerNo%1").arg(i));
        p->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        p->setGeometry(timeX[i], 86, 84, 22);
        // setTime sends timeChanged too, so this also runs while LIST_UpDn fills the pickers, with
        // Sys_Loading at 0. The automatic start counts only while its box is ticked, and the null
        // test covers a change before that box exists.
        connect(p, &QTimeEdit::timeChanged, this, [this, i](const QTime &t) {
            if (i == 2 && (!autoTick_ || !autoTick_->isChecked()))
                return;
            DTPickerNo_Change(int16_t(i), t);
        });
        picker_.at(static_cast<size_t>(i)) = p;
    }
    // The restart button sits beside the restart picker, which ends at 160 + 84 = 244, and not
    // with its siblings in the row above.
    cmdNoNo_[3]->setGeometry(246, 86, 24, 22);
    autoTick_ = new QCheckBox(this);
    autoTick_->setObjectName(QStringLiteral("DTPickerNo2Tick"));
    autoTick_->setGeometry(402, 88, 20, 20);
    // Ticking changes no time, so the picker would stay silent; the value is sent from here. With
    // 19:30:00 in the picker, ticking sends 19:30:00 and unticking sends no time at all.
    connect(autoTick_, &QCheckBox::clicked, this, [this](bool on) {
        picker_[2]->setEnabled(on);
        DTPickerNo_Change(2, on ? std::optional<QTime>(picker_[2]->time()) : std::nullopt);
    });

    // The score buttons, disabled until the clock runs.
    const int32_t modeTexts[] = {31876, 31877, 31878, 31879, 31883, 31884, 31878, 31879};
    for (int i = 0; i < 8; ++i) {
        auto *b = new QPushButton(this);
        b->setObjectName(QStringLiteral("CmdMode%1").arg(i));
        b->setProperty("caption", modeTexts[i]);
        // The second group of four is moved 4 pixels right: button 3 ends at 175 + 54 = 229 and
        // button 4 starts at 236. Button 7 ends at 461, inside the 467 of the window.
        b->setGeometry(4 + 57 * i + (i >= 4 ? 4 : 0), 120, 54, 44);
        b->setEnabled(false);
        connect(b, &QPushButton::clicked, this, [this, i] {
            CmdMode_Click(int16_t(i));
            panelsShow();
        });
        cmdMode_.at(static_cast<size_t>(i)) = b;
    }

    // The rounds editor, 100 pixels left of and 5 above its button.
    roundsFrame_ = new QFrame(this);
    roundsFrame_->setObjectName(QStringLiteral("FrameMode0"));
    roundsFrame_->setFrameShape(QFrame::Box);
    roundsFrame_->setAutoFillBackground(true);
    // With the button at (172,34) the frame lands at (72,29). It reads the button's geometry, so
    // the button must be placed before this line.
    roundsFrame_->setGeometry(cmdNoNo_[0]->x() - 100, cmdNoNo_[0]->y() - 5, 220, 140);
    roundsText_ = new QPlainTextEdit(roundsFrame_);
    roundsText_->setObjectName(QStringLiteral("TextNameCFG"));
    roundsText_->setGeometry(4, 4, 180, 132);
    roundsText_->setLineWrapMode(QPlainTextEdit::NoWrap);
    for (int i = 0; i < 2; ++i) {
        auto *b = new QPushButton(roundsFrame_);
        b->setObjectName(QStringLiteral("CmdNo%1").arg(i));
        b->setGeometry(188, 4 + 30 * i, 28, 26);
        cmdNo_.at(static_cast<size_t>(i)) = b;
    }
    cmdNo_[0]->setIcon(picture(Art::Close));
    cmdNo_[1]->setIcon(picture(Art::Save));
    connect(cmdNo_[0], &QPushButton::clicked, roundsFrame_, &QWidget::hide);
    connect(cmdNo_[1], &QPushButton::clicked, this, [this] {
        // The editor's lines end with the system's CR LF.
        QString t = roundsText_->toPlainText();
        // Existing CR LF pairs are reduced to LF first; without this step the next one would turn
        // them into CR CR LF.
        t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        t.replace(u'\n', QLatin1String("\r\n"));
        // The rounds are stored before LIST_UpDn runs, since it fills the round list from the
        // model and not from the editor.
        Rounds_Save(t);
        LIST_UpDn();
        roundsFrame_->hide();
    });
    roundsFrame_->hide();

    // The settings panel: template, functions, advertising.
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("SSTabMode"));
    // 459 by 168 pixels at (4,40): everything below the tool bar is covered while the panel is
    // open.
    tabs_->setGeometry(4, 40, WinWidth - 8, WinHeight - 44);
    tabs_->addTab(new QWidget, QString());
    auto *functions = new QWidget;
    tabs_->addTab(functions, QString());
    labKind_ = new QLabel(functions);
    labKind_->setGeometry(8, 10, 70, 20);
    comboKind_ = new QComboBox(functions);
    comboKind_->setObjectName(QStringLiteral("ComboSet0"));
    comboKind_->setGeometry(80, 8, 130, 22);
    connect(comboKind_, &QComboBox::activated, this, [this](int i) {
        // The kind is compared before and after, so choosing the current kind again does not
        // refill the console.
        const int16_t before = match().Score_Kind;
        ComboSet_Click(int16_t(i));
        if (match().Score_Kind != before)
            LIST_UpDn();
    });
    for (int i = 0; i < 2; ++i) {
        auto *c = new QCheckBox(functions);
        c->setObjectName(QStringLiteral("CheckSet%1").arg(i));
        c->setGeometry(8, 40 + 26 * i, 160, 22);
        connect(c, &QCheckBox::clicked, this, [i](bool on) { CheckSet_Click(int16_t(i), on); });
        checkSet_.at(static_cast<size_t>(i)) = c;
    }
    QFont underlined = checkSet_[1]->font();
    underlined.setUnderline(true);
    checkSet_[1]->setFont(underlined);
    // The initialise button warns of nothing behind it: it stays hidden.
    cmdSet_ = new QPushButton(functions);
    cmdSet_->setObjectName(QStringLiteral("CmdSet0"));
    cmdSet_->setIcon(picture(Art::New));
    cmdSet_->hide();
    auto *ads = new QWidget;
    tabs_->addTab(ads, QString());
    files_ = new FilePanel(ads, QStringLiteral("*.zpp"));
    files_->setGeometry(2, 2, 300, tabs_->height() - 34);
    // The caption hook belongs to the shared file list state. It is borrowed for the double click,
    // so the caption lands in this window's title, and put back when the call returns. The next
    // timer tick writes its own caption over it.
    files_->model().hooks.Activate = [this](const QString &) {
        FileListState &fl = fileList();
        auto before = fl.hooks.Caption_Set;
        fl.hooks.Caption_Set = [this](const QString &caption) { setWindowTitle(caption); };
        FileList_DblClick(files_->model());
        fl.hooks.Caption_Set = before;
    };
    files_->model().hooks.Opened = [](const QString &path) { FileList_OpenFollow(path); };
    const Art keys[] = {Art::PageBack, Art::PageForward, Art::PlayKey, Art::PlayKey, Art::StopKey};
    for (int i = 0; i < 5; ++i) {
        auto *k = new QToolButton(ads);
        k->setObjectName(QStringLiteral("ToolbarPlay%1").arg(i + 1));
        k->setIcon(picture(keys[i]));
        // Two columns 40 pixels apart and rows of 32: keys 1 and 2 are at (310,8) and (350,8), key
        // 4 at (350,40) and key 5 at (310,72). Key 3 is hidden, which leaves its place at (310,40)
        // empty.
        k->setGeometry(310 + (i % 2) * 40, 8 + (i / 2) * 32, 36, 28);
        k->setVisible(i != 2);
        connect(k, &QToolButton::clicked, this, [this, i] { toolbarPlay(i + 1); });
        playKeys_.at(static_cast<size_t>(i)) = k;
    }
    // A double click on the tab bar folds the shown panel away, as button 10 does.
    connect(tabs_, &QTabWidget::tabBarDoubleClicked, this, [this](int) {
        tabs_->setVisible(Settings_Toggle());
    });
    tabs_->hide();

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("TimerList"));
    // The timer is only prepared here; Form_Load starts it once the settings are loaded.
    timer_->setInterval(500);
    connect(timer_, &QTimer::timeout, this, &QM__PlayScore::TimerList_Timer);

    // The settings go to the disk at the program's end once they were read.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &QM__PlayScore::Settings_Save);

    // Registers the text pass and the value pass as callbacks. Both capture this, so the
    // destructor has to unregister the window.
    QM_ProPlay_Window_Register(
        this, QStringLiteral("QM__PlayScore"), [this] { StatusBarList_Info(); }, [this] { LIST_UpDn(); });
}

QM__PlayScore::~QM__PlayScore()
{
    QM_ProPlay_Window_Unregister(this);
}

// An index outside the array gives null instead of the exception that at() would throw.
QAction *QM__PlayScore::ToolbarMenu(int index) const
{
    return index >= 0 && index < int(tools_.size()) ? tools_.at(static_cast<size_t>(index)) : nullptr;
}

// Can run again at any time to rewrite the texts. It empties and refills the kind list, which
// loses the selected kind, so LIST_UpDn has to follow.
void QM__PlayScore::StatusBarList_Info()
{
    Filling filling;
    setWindowTitle(text(3340));
    const std::pair<int, int32_t> toolTexts[] = {{1, 31868}, {2, 31869}, {3, 31871}, {7, 31872},
                                                 {8, 31873}, {10, 31874}, {11, 31875}};
    for (const auto &[index, n] : toolTexts) {
        tools_.at(static_cast<size_t>(index))->setText(text(n));
        tools_.at(static_cast<size_t>(index))->setToolTip(text(n));
    }
    // Must come after the loop, which has just given button 7 its caption as tip. The bar shows
    // pictures only, so the tip is what the operator reads.
    tools_[7]->setToolTip(text(1323));
    tools_[8]->setEnabled(false);
    panelNow_->setToolTip(text(31850));
    panelLast_->setToolTip(text(31851));
    labRound_->setText(text(31852));
    comboRound_->setToolTip(text(1303));
    cmdNoNo_[1]->setToolTip(text(31853));
    cmdNoNo_[2]->setToolTip(text(31854));
    cmdNoNo_[3]->setToolTip(text(31856));
    optSet_[0]->setText(text(912));
    optSet_[1]->setText(text(913));
    labTime_[0]->setText(text(31855));
    labTime_[1]->setText(text(31856));
    labTime_[2]->setText(text(31857));
    for (QPushButton *b : cmdMode_)
        b->setText(text(b->property("caption").toInt()));
    cmdNo_[0]->setToolTip(text(306));
    cmdNo_[1]->setToolTip(text(305));
    tabs_->setTabText(0, text(31858));
    tabs_->setTabText(1, text(31859));
    tabs_->setTabText(2, text(31860));
    labKind_->setText(text(31861));
    comboKind_->clear();
    for (int32_t n : {31862, 31863, 31864, 31865})
        comboKind_->addItem(text(n));
    checkSet_[0]->setText(text(31866));
    checkSet_[1]->setText(text(31867));
    cmdSet_->setToolTip(text(181));
    files_->Tips_Set(text(615), text(616), text(617));
    // The font is applied with every text pass, so it follows the language together with the
    // texts.
    fontsFollow();
}

void QM__PlayScore::fontsFollow()
{
    QWidget *const named[] = {files_->FileOpenBox(), files_->TextFileBox(), comboRound_, roundsText_,
                              comboKind_,           panelNow_,            panelLast_};
    for (QWidget *w : named)
        nameFont(w);
    for (QPushButton *b : cmdMode_)
        nameFont(b);
}

// Copies the model into the controls and can be repeated. The kind list must already have its
// entries from StatusBarList_Info, or the index set below selects nothing.
void QM__PlayScore::LIST_UpDn()
{
    Filling filling;
    const MatchState &st = match();
    comboRound_->clear();
    comboRound_->addItems(st.Round_Entries);
    // The view is a copy taken before the pickers are set, so whatever their change signals do
    // cannot alter the values still to be shown.
    const MatchView v = Match_View();
    comboKind_->setCurrentIndex(v.kind);
    for (int i : {2, 3, 6, 7})
        cmdMode_.at(static_cast<size_t>(i))->setVisible(v.plusShown);
    picker_[0]->setTime(v.matchTime);
    picker_[1]->setTime(v.restartTime);
    // The tick goes before the time because the picker's handler reads it. Without an automatic
    // start the picker falls back to 00:00:00, and the cleared tick keeps that from being reported
    // as a start at midnight.
    autoTick_->setChecked(v.autoStart.has_value());
    picker_[2]->setEnabled(v.autoStart.has_value());
    picker_[2]->setTime(v.autoStart.value_or(QTime(0, 0)));
    // Refilling the list has moved its index, so the round is selected again here; -1 selects
    // nothing when there are no rounds.
    comboRound_->setCurrentIndex(st.Round_Entries.isEmpty() ? -1 : v.round);
    checkSet_[0]->setChecked(v.lock);
    checkSet_[1]->setChecked(v.useConsole);
    // The two radio buttons share a parent and exclude each other, so checking one clears the
    // other.
    optSet_[v.countDown ? 1 : 0]->setChecked(true);
}

// The order matters: texts, then the model's settings, then the controls that show them. An
// exception skips the remaining steps, the timer's start included, and is shown as an error.
void QM__PlayScore::Form_Load()
{
    guarded([this] {
        StatusBarList_Info();
        Match_Load();
        LIST_UpDn();
        buttonsFollow();
        panelsShow();
        // The place: columns 11-20 of the settings, centred when off the display.
        const QString &t = scoreClock().Score_Text;
        // Columns 11-15 are x and 16-20 are y, padded with blanks: "  120   45" gives (120,45). A
        // blank or unreadable number counts as 0.
        const QPoint stored(t.mid(10, 5).trimmed().toInt(), t.mid(15, 5).trimmed().toInt());
        // Stands in for the display's size when Qt reports no primary screen.
        QSize display(1920, 1080);
        if (QScreen *screen = QGuiApplication::primaryScreen())
            display = screen->geometry().size();
        move(Match_Place(stored, display, size()));
        // The stored layout read into the current screen, after the
        // keep-or-save question for the layout it replaces.
        LayoutState &lay = qm::layout();
        // With no stored name, or when File_Keep answers false, the current layout stays as it is.
        const QString doc = match().Score_Document;
        if (!doc.isEmpty() && mainwin::QM__MDI_File_Keep(lay.Cur_Screen, false))
            mainwin::QM__MDI_Document_Read(lay.Cur_Screen, doc, lay.Sys_FileName);
        // The file panel in Sys_FilePath, naming the layout just read, so that
        // a double click plays the chosen entry.
        FileList_Load(files_->model());
        files_->Views_Refresh();
        if (sys().Sys_WorkMode == 7)
            sys().Sys_Started = 0;
        // Last, so that the first tick finds the model loaded and the controls filled.
        timer_->start();
    });
}

// Reached both from the exit hook that Match_Install sets and from aboutToQuit; saved_ lets only
// the first call write. Settings that were never loaded are not written, so they cannot replace
// the stored ones. The window's position goes along, for Form_Load to restore.
void QM__PlayScore::Settings_Save()
{
    if (saved_ || !match().Match_Loaded)
        return;
    saved_ = true;
    IDD_EXIT_Click(pos());
}

void QM__PlayScore::TimerList_Timer()
{
    guarded([this] {
        // The full name is needed: inside the class the plain name means this member, not the
        // model's function.
        const MatchTick t = qm::consoles::TimerList_Timer();
        setWindowTitle(t.caption);
        // Icon 1 is the lit dot and a higher number the dim one; 0 leaves the window's icon alone.
        if (t.icon > 0)
            setWindowIcon(picture(t.icon == 1 ? Art::Lit : Art::Dim));
        // A start reported by the tick had no button press behind it, so the buttons are brought
        // up to date here.
        if (t.started)
            buttonsFollow();
    });
}

// Everything comes from Match_Buttons and nothing is remembered here, so an extra call does no
// harm.
void QM__PlayScore::buttonsFollow()
{
    const MatchButtons b = Match_Buttons();
    tools_[1]->setEnabled(b.start);
    tools_[2]->setEnabled(b.pause);
    tools_[3]->setEnabled(b.stop);
    // One button serves both ways: it offers to continue while the clock is paused and to pause
    // otherwise. Caption, tip and picture change together.
    tools_[2]->setText(text(b.paused ? 31870 : 31869));
    tools_[2]->setToolTip(tools_[2]->text());
    tools_[2]->setIcon(picture(b.paused ? Art::Continue : Art::Pause));
    for (QPushButton *m : cmdMode_)
        m->setEnabled(b.scores);
}

void QM__PlayScore::panelsShow()
{
    panelNow_->setText(match().Panel_Score);
    panelLast_->setText(match().Panel_Last);
}

// Takes the key's number, 1 to 5: 1 and 2 turn the page of the current screen, 4 and 5 send play
// keys 0 and 2. The hidden key 3 falls to the default and does nothing.
void QM__PlayScore::toolbarPlay(int index)
{
    guarded([this, index] {
        const int16_t s = qm::layout().Cur_Screen;
        switch (index) {
        case 1:
        case 2:
            if (!mdi_)
                break;
            // Key 1 turns back with SpinDown and key 2 forward with SpinUp. The page text then
            // replaces the score in panelNow_ until the next panelsShow.
            if (index == 1)
                mdi_->SpinWordPage_SpinDown(s);
            else
                mdi_->SpinWordPage_SpinUp(s);
            // The score panel shows the page turned to, as the main window's
            // page panel does.
            if (mdi_->SSpPageNo())
                panelNow_->setText(mdi_->SSpPageNo()->text());
            break;
        case 4:
            QM_ProPlay_Screen_Play_Key(0, s);
            break;
        case 5:
            QM_ProPlay_Screen_Play_Key(2, s);
            break;
        default:
            break;
        }
    });
}

// Called from the play menu's show-or-hide entry in work mode 7; the restored window is also
// raised above the others.
void QM__PlayScore::Window_Toggle()
{
    if (isMinimized()) {
        showNormal();
        raise();
    } else {
        showMinimized();
    }
}

void QM__PlayScore::closeEvent(QCloseEvent *e)
{
    // A close() from the program is not spontaneous and takes Qt's normal course. Only a close
    // that comes from the window system is turned into a hide or an exit below.
    if (!e->spontaneous()) {
        QWidget::closeEvent(e);
        return;
    }
    e->ignore();
    // The start window of work mode 7: the main window's exit decides.
    if (sys().Sys_WorkMode == 7) {
        // Delayed to the next turn of the event loop, so that this handler has returned before the
        // exit runs. With this as context, the call is dropped if the window is gone by then.
        QTimer::singleShot(0, this, [] {
            if (const auto &exitCmd = mainwin::view().IDD_EXIT_Click)
                exitCmd();
            else
                mainwin::IDD_EXIT_Click();
        });
        return;
    }
    // The window object stays, so its timer keeps ticking and MatchConsole_Open shows it again as
    // it was.
    hide();
}

// Gets the presses that no child control has taken, in effect those on the bare background and
// labels. windowHandle() is null until the native window exists.
void QM__PlayScore::mousePressEvent(QMouseEvent *e)
{
    // A press on the body moves the window with the mouse.
    if (e->button() == Qt::LeftButton && windowHandle())
        windowHandle()->startSystemMove();
    QWidget::mousePressEvent(e);
}

QM__PlayScore *MatchConsole_Open(QM__MDI &mdi)
{
    MatchWindowState &st = matchWindow();
    if (!st.window) {
        // The pointer is stored before Form_Load, so code that runs during the load already finds
        // the window through MatchConsole_Window. Outside work mode 7 the main window is the
        // parent and deletes the console with itself.
        st.window = new QM__PlayScore(&mdi, sys().Sys_WorkMode == 7 ? nullptr : &mdi);
        st.window->Form_Load();
    }
    // Later calls only come here: a hidden console is shown again without another load.
    st.window->show();
    st.window->raise();
    st.window->activateWindow();
    return st.window;
}

// Null until the console has been opened, so callers have to test the result.
QM__PlayScore *MatchConsole_Window()
{
    return matchWindow().window;
}

} // namespace qm::consoles
