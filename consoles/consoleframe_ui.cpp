/*
 * Builds the two fold-out frames of a console as child widgets and ties them to a ConsoleFrame,
 * which makes the decisions. Clicks go to its handlers, and Settings_Show and Frame_Visible carry
 * its state back to the widgets, with the same parameters as its hooks of those names. The
 * constructor creates the widgets hidden and without captions; Texts_Set supplies the texts and
 * Files_Load the file list. Showing and hiding should go through ConsoleFrame, because it
 * remembers which frame is open.
 */
#include "consoles/consoleframe_ui.h"

#include "consoles/consoleframe.h"
#include "consoles/filepanel.h"
#include "services/lang.h"

#include <QCheckBox>
#include <QEvent>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QWidget>

namespace qm::consoles {

namespace {

QString text(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

// The place is relative to the parent, which also owns the button and supplies the icon's style.
// The object name and the click connection are left to the caller.
QToolButton *button(QWidget *parent, const QRect &place, QStyle::StandardPixmap icon)
{
    auto *b = new QToolButton(parent);
    b->setGeometry(place);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setAutoRaise(false);
    return b;
}

} // namespace

// The window becomes the QObject parent, so Qt deletes this object along with it.
ConsoleFrameUi::ConsoleFrameUi(QWidget *window, ConsoleFrame &frame, bool pageCounter)
    : QObject(window), frame_(frame)
{
    build(window, pageCounter);
}

void ConsoleFrameUi::build(QWidget *window, bool pageCounter)
{
    // The settings frame: lock, levels, the console's own options, close.
    auto *set = new QGroupBox(window);
    set->setObjectName(QStringLiteral("FrameMode0"));
    set->setGeometry(8, 40, 250, 190);
    set->setAutoFillBackground(true);
    checkSet_ = new QCheckBox(set);
    checkSet_->setObjectName(QStringLiteral("CheckSet0"));
    checkSet_->setGeometry(10, 22, 180, 20);
    frameNo_[0] = new QGroupBox(set);
    frameNo_[0]->setObjectName(QStringLiteral("FrameNo0"));
    frameNo_[0]->setGeometry(6, 46, 110, 100);
    for (int i = 0; i < 3; ++i) {
        // Being siblings inside their own group box makes the three radio buttons exclusive among
        // themselves, apart from options placed in the other box. Their tops are 18, 44 and 70.
        optSet_[i] = new QRadioButton(frameNo_[0]);
        optSet_[i]->setObjectName(QStringLiteral("OptSet%1").arg(i));
        optSet_[i]->setGeometry(8, 18 + 26 * i, 96, 22);
    }
    // Stays empty here; a console reaches it through FrameNo(1) to add its own options.
    frameNo_[1] = new QGroupBox(set);
    frameNo_[1]->setObjectName(QStringLiteral("FrameNo1"));
    frameNo_[1]->setGeometry(122, 46, 122, 138);
    close_[0] = button(set, QRect(222, 14, 22, 22), QStyle::SP_TitleBarCloseButton);
    close_[0]->setObjectName(QStringLiteral("SSCmdNo0"));
    // Both frames start hidden to agree with ConsoleFrame, whose shown_ starts at -1.
    set->hide();
    frames_[0] = set;

    // The file frame: the file panel, open file, the four play buttons, the page counter, close.
    auto *files = new QGroupBox(window);
    files->setObjectName(QStringLiteral("FrameMode1"));
    files->setGeometry(8, 40, 250, 260);
    files->setAutoFillBackground(true);
    // The file panel: Enter or a double-click opens the chosen document,
    // Delete removes it after the question.
    panel_ = new FilePanel(files);
    panel_->setObjectName(QStringLiteral("FilePanel1"));
    panel_->setGeometry(4, 38, 242, 186);
    FilePanelHooks &ph = panel_->model().hooks;
    // The folder is asked for when the event comes, so a later change of folder in the panel is
    // followed.
    ph.Activate = [this](const QString &name) { frame_.File_Open(panel_->model().Folder(), name); };
    ph.Delete = [this](const QString &name) {
        // The list is reread only after a real removal, the model before the views that show it.
        if (frame_.File_Delete(panel_->model().Folder(), name)) {
            panel_->model().Refresh();
            panel_->Views_Refresh();
        }
    };
    openFile_ = button(files, QRect(8, 228, 26, 24), QStyle::SP_DialogOpenButton);
    openFile_->setObjectName(QStringLiteral("SSCmdFilePlay2"));
    const QStyle::StandardPixmap icons[4] = {QStyle::SP_MediaSeekBackward, QStyle::SP_MediaSeekForward,
                                             QStyle::SP_MediaPlay, QStyle::SP_MediaStop};
    // The loop index is also the command number of CmdPlay_Click, so the icons must stay in the
    // order previous, next, play, stop. The buttons start at x = 40, 68, 96 and 124; the last ends
    // at 150, just before the page counter at 156.
    for (int i = 0; i < 4; ++i) {
        cmdPlay_[i] = button(files, QRect(40 + 28 * i, 228, 26, 24), icons[i]);
        cmdPlay_[i]->setObjectName(QStringLiteral("CmdPlay%1").arg(i));
        connect(cmdPlay_[i], &QToolButton::clicked, this, [this, i] { frame_.CmdPlay_Click(int16_t(i)); });
    }
    // With nothing chosen the name may be empty; File_Open drops that, so no test is needed here.
    connect(openFile_, &QToolButton::clicked, this,
            [this] { frame_.File_Open(panel_->model().Folder(), panel_->model().ChosenName()); });
    // Without a counter no label is made, which is why Texts_Set tests pageNo_ before using it.
    if (pageCounter) {
        pageNo_ = new QLabel(files);
        pageNo_->setObjectName(QStringLiteral("SSpPageNo"));
        pageNo_->setGeometry(156, 228, 60, 24);
        pageNo_->setFrameShape(QFrame::Panel);
        pageNo_->setFrameShadow(QFrame::Sunken);
        pageNo_->setAlignment(Qt::AlignCenter);
    }
    close_[1] = button(files, QRect(222, 14, 22, 22), QStyle::SP_TitleBarCloseButton);
    close_[1]->setObjectName(QStringLiteral("SSCmdNo1"));
    files->hide();
    frames_[1] = files;

    // toggled also fires when code changes the box, not just on a user's click, hence the signal
    // blocker in Settings_Show.
    connect(checkSet_, &QCheckBox::toggled, this, [this](bool on) { frame_.CheckSet_Click(on); });
    for (int i = 0; i < 3; ++i)
        connect(optSet_[i], &QRadioButton::toggled, this, [this, i](bool on) {
            // Moving from one option to another emits toggled twice, once for the option going
            // off; only the one going on stores a level.
            if (on)
                frame_.OptSet_Click(int16_t(i));
        });
    for (int i = 0; i < 2; ++i) {
        // The button can be pressed only while its frame is open, so the toggle in Frame_Show
        // closes it.
        connect(close_[i], &QToolButton::clicked, this, [this, i] { frame_.Frame_Show(int16_t(i)); });
        frames_[i]->installEventFilter(this);
    }
}

QGroupBox *ConsoleFrameUi::FrameMode(int index) const
{
    // Frame_Visible relies on the null for any other index.
    return index == 0 || index == 1 ? frames_[index] : nullptr;
}

QGroupBox *ConsoleFrameUi::FrameNo(int index) const
{
    return index == 0 || index == 1 ? frameNo_[index] : nullptr;
}

QRadioButton *ConsoleFrameUi::OptSet(int index) const
{
    return index >= 0 && index < 3 ? optSet_[index] : nullptr;
}

QToolButton *ConsoleFrameUi::SSCmdNo(int index) const
{
    return index == 0 || index == 1 ? close_[index] : nullptr;
}

QToolButton *ConsoleFrameUi::CmdPlay(int index) const
{
    return index >= 0 && index < 4 ? cmdPlay_[index] : nullptr;
}

void ConsoleFrameUi::Settings_Show(bool locked, int16_t level)
{
    const QSignalBlocker b(checkSet_);
    checkSet_->setChecked(locked);
    // A level outside 0 to 2 shows as the first option.
    const int chosen = level >= 0 && level < 3 ? level : 0;
    for (int i = 0; i < 3; ++i) {
        // Checking one option makes Qt uncheck its sibling, whose signal is not blocked at that
        // moment. Going from 0 to 2, option 0 emits toggled(false), which the handler in build
        // ignores.
        const QSignalBlocker bo(optSet_[i]);
        optSet_[i]->setChecked(i == chosen);
    }
}

void ConsoleFrameUi::Frame_Visible(int16_t index, bool shown)
{
    QGroupBox *f = FrameMode(index);
    if (!f)
        return;
    f->setVisible(shown);
    // Both frames sit at the same corner of the window, over its other widgets, so a shown frame
    // has to be brought to the front.
    if (shown)
        f->raise();
}

void ConsoleFrameUi::Texts_Set()
{
    frames_[0]->setTitle(text(1712));
    frames_[1]->setTitle(text(1717));
    checkSet_->setText(text(1713));
    for (int i = 0; i < 3; ++i)
        optSet_[i]->setText(text(1714 + i));
    close_[0]->setToolTip(text(306));
    close_[1]->setToolTip(text(306));
    openFile_->setToolTip(text(1718));
    panel_->Tips_Set(text(615), text(616), text(617));
    if (!lang().Sys_FontName.isEmpty()) {
        QFont f = panel_->font();
        // Only the family is replaced, so the size and style of the panel's font stay.
        f.setFamily(lang().Sys_FontName);
        panel_->setFont(f);
    }
    // In the order of the CmdPlay indexes: previous, next, play, stop.
    const int32_t tips[4] = {189, 190, 2759, 2760};
    for (int i = 0; i < 4; ++i)
        cmdPlay_[i]->setToolTip(text(tips[i]));
    if (pageNo_) {
        pageNo_->setToolTip(text(195));
        QFont f = pageNo_->font();
        if (!lang().Sys_FontName.isEmpty())
            f.setFamily(lang().Sys_FontName);
        pageNo_->setFont(f);
    }
}

void ConsoleFrameUi::Files_Load(const QString &folder, const QString &pattern)
{
    // The pattern goes in before the folder is loaded, so the new folder is not listed under the
    // old one.
    panel_->model().Pattern_Set(pattern);
    panel_->Folder_Load(folder);
    panel_->Views_Refresh();
}

void ConsoleFrameUi::Files_Refresh()
{
    panel_->model().Refresh();
    panel_->Views_Refresh();
}

// A double-click with any button, or a right press, on an open frame closes it. Returning true
// ends the event there, so the group box does not handle it as well.
bool ConsoleFrameUi::eventFilter(QObject *watched, QEvent *e)
{
    for (int i = 0; i < 2; ++i) {
        if (watched != frames_[i])
            continue;
        const bool dbl = e->type() == QEvent::MouseButtonDblClick;
        // The type is tested first because the cast is valid only for a mouse event.
        const bool right = e->type() == QEvent::MouseButtonPress &&
                           static_cast<QMouseEvent *>(e)->button() == Qt::RightButton;
        if (dbl || right) {
            frame_.Frame_Show(int16_t(i));
            return true;
        }
    }
    return QObject::eventFilter(watched, e);
}

} // namespace qm::consoles
