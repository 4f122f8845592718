/*
 * Shows and edits the video item of the working notice page: file path, start and end time, mute
 * and volume, display choice, loop, play count and stay. Control handlers fetch the item in focus
 * and write through the Notice* helpers into its FileInfo or FileMove, while fill() carries the
 * stored values back into the controls. Sys_Loading at 0 marks such a refill, and most handlers
 * then store nothing. Pickers and slide markers show the same two times, and ShowTime_Deal keeps
 * them in step. The bars only draw thumbs and report mouse positions; the panel turns these into
 * values through slide_ and stores them on release.
 */
#include "consoles/noticevideo_ui.h"

#include "consoles/noticeattr.h"
#include "consoles/noticemodel.h"
#include "editor/tree/optmode_model.h"
#include "services/globals.h"
#include "services/lang.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace qm::consoles {

// ---- NoticeSlideBar ----------------------------------------------------------

NoticeSlideBar::NoticeSlideBar(int thumbs, QWidget *parent)
    : QWidget(parent), count_(std::clamp(thumbs, 1, 2))
{
}

double NoticeSlideBar::thumbLeft(int thumb) const
{
    if (thumb < 0 || thumb >= count_)
        return 0;
    return lefts_[static_cast<size_t>(thumb)];
}

// The position is kept as given, in the bar's own pixels and without a clamp, so the caller has to
// work it out from scaleWidth() and thumbWidth(). An index the bar does not have is ignored, so a
// one-thumb bar drops a call for thumb 1.
void NoticeSlideBar::setThumbLeft(int thumb, double left)
{
    if (thumb < 0 || thumb >= count_)
        return;
    lefts_[static_cast<size_t>(thumb)] = left;
    update();
}

// At least one pixel, so that a thumb can still be drawn and hit.
void NoticeSlideBar::setThumbWidth(int w)
{
    thumbWidth_ = std::max(1, w);
    update();
}

void NoticeSlideBar::setThumbToolTip(int thumb, const QString &tip)
{
    if (thumb >= 0 && thumb < count_)
        tips_[static_cast<size_t>(thumb)] = tip;
}

QString NoticeSlideBar::thumbToolTip(int thumb) const
{
    return thumb >= 0 && thumb < count_ ? tips_[static_cast<size_t>(thumb)] : QString();
}

// A thumb's own tip goes before the tip of the whole bar, which the base class shows when the
// mouse is beside the thumbs or the thumb has no text. With width 8 and left 20 a thumb answers
// for x from 20 up to, but not including, 28. Where two thumbs overlap, thumb 0 answers.
bool NoticeSlideBar::event(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(e);
        const double x = help->pos().x();
        for (int t = 0; t < count_; ++t) {
            const double left = lefts_[static_cast<size_t>(t)];
            if (x >= left && x < left + thumbWidth_ && !tips_[static_cast<size_t>(t)].isEmpty()) {
                QToolTip::showText(help->globalPos(), tips_[static_cast<size_t>(t)], this);
                return true;
            }
        }
    }
    return QWidget::event(e);
}

QSize NoticeSlideBar::sizeHint() const
{
    return {count_ == 1 ? 51 : 150, 14};
}

// The callback is optional; the panel sets it for the time bar, whose markers depend on the width.
void NoticeSlideBar::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    if (Resized)
        Resized();
}

void NoticeSlideBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The track is four pixels high about the middle: at the hinted height of 14 it runs from 5 to
    // 9.
    const QRectF track(0, height() / 2.0 - 2, width(), 4);
    p.setPen(palette().color(QPalette::Dark));
    p.setBrush(palette().color(QPalette::Base));
    p.drawRect(track);
    // Thumb 1 is drawn last and so covers thumb 0 where they meet.
    for (int t = 0; t < count_; ++t) {
        const double left = lefts_[static_cast<size_t>(t)];
        const QRectF r(left, 1, thumbWidth_, height() - 2);
        if (count_ == 1) {
            p.setBrush(palette().color(QPalette::Button));
            p.drawRoundedRect(r, 2, 2);
            continue;
        }
        // The start marker points right, the end marker left.
        QPainterPath path;
        if (t == 0) {
            path.moveTo(r.left(), r.top());
            path.lineTo(r.right(), r.center().y());
            path.lineTo(r.left(), r.bottom());
        } else {
            path.moveTo(r.right(), r.top());
            path.lineTo(r.left(), r.center().y());
            path.lineTo(r.right(), r.bottom());
        }
        path.closeSubpath();
        p.setBrush(t == 0 ? QColor(0, 128, 0) : QColor(192, 0, 0));
        p.drawPath(path);
    }
}

// The base handler is not called, so the press stays accepted and the bar keeps getting the moves
// of this drag. Its x can therefore be negative or beyond the width once the mouse leaves the bar.
void NoticeSlideBar::mousePressEvent(QMouseEvent *e)
{
    if (MouseDown)
        MouseDown(e->position().x());
}

void NoticeSlideBar::mouseMoveEvent(QMouseEvent *e)
{
    if (MouseMove)
        MouseMove(e->position().x());
}

void NoticeSlideBar::mouseReleaseEvent(QMouseEvent *e)
{
    if (MouseUp)
        MouseUp(e->position().x());
}

// ---- NoticeMuteImage ---------------------------------------------------------

NoticeMuteImage::NoticeMuteImage(QWidget *parent) : QWidget(parent)
{
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
}

// Any number other than 2 gives picture 1, the loudspeaker with sound.
void NoticeMuteImage::setPicture(int picture)
{
    picture_ = picture == 2 ? 2 : 1;
    update();
}

QSize NoticeMuteImage::sizeHint() const
{
    return {18, 16};
}

void NoticeMuteImage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    // A loudspeaker; picture 2 crosses it out.
    QPainterPath body;
    body.moveTo(2, 6);
    body.lineTo(5, 6);
    body.lineTo(9, 2);
    body.lineTo(9, 14);
    body.lineTo(5, 10);
    body.lineTo(2, 10);
    body.closeSubpath();
    p.setPen(palette().color(QPalette::WindowText));
    p.setBrush(palette().color(QPalette::WindowText));
    p.drawPath(body);
    p.setBrush(Qt::NoBrush);
    if (picture_ == 2) {
        p.setPen(QPen(QColor(200, 0, 0), 1.6));
        p.drawLine(QPointF(11, 5), QPointF(16, 11));
        p.drawLine(QPointF(16, 5), QPointF(11, 11));
    } else {
        // Qt counts arc angles in sixteenths of a degree: each arc starts at -60 degrees and spans
        // 120, so it bulges to the right, away from the speaker.
        p.drawArc(QRectF(8, 4, 5, 8), -60 * 16, 120 * 16);
        p.drawArc(QRectF(8, 2, 8, 12), -60 * 16, 120 * 16);
    }
}

// Counts as a click only when the left button is let go over the picture; dragging off it before
// the release cancels.
void NoticeMuteImage::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
}

// ---- The working page ----------------------------------------------------------

namespace {

// Returns a reference because fill() points the focus at the video's window for a while and then
// puts the old one back.
int16_t &focusWin()
{
    return notice().Live_Win;
}

// The item in focus of the working page, or null when its window holds none.
ItemTexts *focusItem()
{
    const NoticeState &n = notice();
    if (n.Live_Win < 0 || static_cast<size_t>(n.Live_Win) >= n.Live_FileCount.size() ||
        n.Live_FileCount[static_cast<size_t>(n.Live_Win)] < 1)
        return nullptr;
    return &Live_Item();
}

} // namespace

// ---- NoticeVideoPanel --------------------------------------------------------

NoticeVideoPanel::NoticeVideoPanel(QWidget *parent) : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);

    auto *fileRow = new QHBoxLayout;
    textFilePlay_ = new QLineEdit(this);
    cmdFilePlay_ = new QToolButton(this);
    cmdFilePlay_->setText(QStringLiteral("..."));
    fileRow->addWidget(textFilePlay_, 1);
    fileRow->addWidget(cmdFilePlay_);
    outer->addLayout(fileRow);

    frameMove_ = new QGroupBox(this);
    auto *grid = new QGridLayout(frameMove_);
    for (size_t i = 0; i < pickers_.size(); ++i) {
        pickers_[i] = new QTimeEdit(frameMove_);
        pickers_[i]->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    }
    grid->addWidget(pickers_[0], 0, 0);
    grid->addWidget(pickers_[1], 0, 1);
    timeBar_ = new NoticeSlideBar(2, frameMove_);
    timeBar_->setMinimumWidth(120);
    grid->addWidget(timeBar_, 1, 0, 1, 2);
    auto *soundRow = new QHBoxLayout;
    mute_ = new NoticeMuteImage(frameMove_);
    volumeBar_ = new NoticeSlideBar(1, frameMove_);
    volumeBar_->setFixedWidth(51);
    soundRow->addWidget(mute_);
    soundRow->addWidget(volumeBar_);
    soundRow->addStretch(1);
    grid->addLayout(soundRow, 2, 0, 1, 2);
    comboNo_ = new QComboBox(frameMove_);
    grid->addWidget(comboNo_, 3, 0);
    for (size_t i = 0; i < checks_.size(); ++i)
        checks_[i] = new QCheckBox(frameMove_);
    grid->addWidget(checks_[0], 3, 1);
    grid->addWidget(checks_[1], 4, 0);
    grid->addWidget(checks_[2], 4, 1);
    // These two boxes get captions but have no handler, and they stay hidden.
    checks_[1]->hide();
    checks_[2]->hide();
    outer->addWidget(frameMove_);

    cmdShow_ = new QPushButton(this);
    outer->addWidget(cmdShow_, 0, Qt::AlignLeft);

    frameModeShow_ = new QFrame(this);
    frameModeShow_->setFrameShape(QFrame::StyledPanel);
    auto *modeGrid = new QGridLayout(frameModeShow_);
    labelStay_ = new QLabel(frameModeShow_);
    comboStay_ = new QComboBox(frameModeShow_);
    comboStay_->setEditable(true);
    labelCount_ = new QLabel(frameModeShow_);
    comboCount_ = new QComboBox(frameModeShow_);
    comboCount_->setEditable(true);
    modeGrid->addWidget(labelStay_, 0, 0);
    modeGrid->addWidget(comboStay_, 1, 0);
    modeGrid->addWidget(labelCount_, 2, 0);
    modeGrid->addWidget(comboCount_, 3, 0);
    outer->addWidget(frameModeShow_);
    frameModeShow_->hide();
    outer->addStretch(1);

    // The widths have to be set before markers or volume thumb are placed, as the places are
    // worked out from them.
    volumeBar_->setThumbWidth(10);
    timeBar_->setThumbWidth(8);

    connect(cmdFilePlay_, &QToolButton::clicked, this, &NoticeVideoPanel::filePlayClicked);
    connect(textFilePlay_, &QLineEdit::textChanged, this, [this] { TextFilePlay_Change(); });
    // The picker number is captured by value: picker 0 is the start, picker 1 the end.
    for (size_t i = 0; i < pickers_.size(); ++i)
        connect(pickers_[i], &QTimeEdit::timeChanged, this, [this, i] { DTPickerNo_Change(static_cast<int>(i)); });
    connect(mute_, &NoticeMuteImage::clicked, this, [this] { ImageNo_Click(); });
    connect(comboNo_, &QComboBox::currentIndexChanged, this, [this] { ComboNo_Click(); });
    connect(checks_[0], &QCheckBox::toggled, this, [this] { CheckList_Click(1); });
    // currentTextChanged also fires for typed text, so a number is stored as it is entered and not
    // just when it is picked from the list. 4 and 5 are the numbers by which NoticeMode_Shown and
    // NoticeMode_Store address FileMove.
    connect(comboCount_, &QComboBox::currentTextChanged, this, [this] { ComboMode_Click(4); });
    connect(comboStay_, &QComboBox::currentTextChanged, this, [this] { ComboMode_Click(5); });
    connect(cmdShow_, &QPushButton::clicked, this, [this] { SSCmdShow_Click(); });
    for (int index : {0, 1}) {
        NoticeSlideBar *bar = PicInfo(index);
        bar->MouseDown = [this, index](double x) { PicInfo_MouseDown(index, x); };
        bar->MouseMove = [this, index](double x) { PicInfo_MouseMove(index, x); };
        bar->MouseUp = [this, index](double x) { PicInfo_MouseUp(index, x); };
    }
    // The markers follow the time bar's width (nothing is stored).
    timeBar_->Resized = [this] {
        // markersShow() places the markers by the stored times, which a running drag has not
        // changed yet; without this test a resize would pull the marker away from the mouse.
        if (slide_.Live_SlideDrag == 0)
            markersShow(0);
    };
    captions();
    presets();
}

NoticeVideoPanel::~NoticeVideoPanel() = default;

// Can run again for a language change. It puts the general tip back on the volume bar, where
// fill() and a drag show the volume as a number, so fill() should follow.
void NoticeVideoPanel::captions()
{
    const auto T = [](int32_t n) { return QM_ProPlay_Lang_Text(n); };
    frameMove_->setTitle(T(804));
    pickers_[0]->setToolTip(T(807));
    pickers_[1]->setToolTip(T(808));
    timeBar_->setThumbToolTip(0, T(807));
    timeBar_->setThumbToolTip(1, T(808));
    mute_->setToolTip(T(812));
    volumeBar_->setToolTip(T(806));
    comboNo_->setToolTip(T(805));
    checks_[0]->setText(T(809));
    checks_[1]->setText(T(956));
    checks_[2]->setText(T(833));
    labelStay_->setText(T(550));
    labelCount_->setText(T(556));
    cmdShow_->setText(T(31970));
    cmdFilePlay_->setToolTip(T(31971));
    // The refilled list has lost its choice; a refill is no choice of the user.
    const QSignalBlocker block(comboNo_);
    // The order of the texts matters: the row number is what ComboNo_Click stores, so text 820 is
    // choice 0 and text 826 is choice 6.
    comboNo_->clear();
    for (int32_t n = 820; n <= 826; ++n)
        comboNo_->addItem(T(n));
}

// Refilling a list would wipe what its edit field shows, so the text is saved and put back, with
// signals blocked to keep ComboMode_Click from storing the states in between.
void NoticeVideoPanel::presets()
{
    const auto put = [](QComboBox *box, const QStringList &entries) {
        const QSignalBlocker block(box);
        const QString text = box->currentText();
        box->clear();
        box->addItems(entries);
        box->setEditText(text);
    };
    put(comboCount_, editor::OptMode_List(editor::OptCtl::ComboMode, 2));
    put(comboStay_, editor::OptMode_List(editor::OptCtl::ComboMode, 3));
}

// Moves the focus to window 1 for the length of the call, because the handlers and ShowTime_Deal
// work on the item in focus. Focus and Sys_Loading get their old values back at the end, so an
// early return in between would leave both wrong. Without a video item the controls keep what they
// show.
void NoticeVideoPanel::fill()
{
    auto &g = sys();
    const int16_t loading = g.Sys_Loading;
    const int16_t win = focusWin();
    g.Sys_Loading = 0;
    // The file box's change handler, which the path below may set off, acts
    // on the item in focus: the video.
    focusWin() = 1;
    if (ItemTexts *v = focusItem()) {
        // A changed path clears the time window (the change handler).
        textFilePlay_->setText(v->FilePath);
        ShowTime_Deal(0, 0, 0);
        // ShowTime_Deal ends with Sys_Loading at -1. It must be 0 again here, or the setters below
        // would set off their handlers and write half-loaded controls back into the item.
        g.Sys_Loading = 0;
        muteShow(NoticeMute_On(v->FileInfo));
        const int volume = NoticeVolume_Of(v->FileInfo);
        volumeBar_->setThumbLeft(
            0, NoticeVolume_ThumbLeft(volumeBar_->scaleWidth(), volumeBar_->thumbWidth(), volume));
        volumeBar_->setToolTip(QString::number(volume));
        comboNo_->setCurrentIndex(NoticeDisplay_Shown(v->FileInfo, comboNo_->count()));
        checks_[0]->setChecked(NoticeLoop_On(v->FileInfo));
        comboCount_->setEditText(NoticeMode_Shown(v->FileMove, 4));
        comboStay_->setEditText(NoticeMode_Shown(v->FileMove, 5));
    }
    focusWin() = win;
    g.Sys_Loading = loading;
}

// Goes through the box so that the change handler runs. Setting the text it already holds sends no
// signal, so the stored times survive.
void NoticeVideoPanel::setVideoPath(const QString &path)
{
    textFilePlay_->setText(path);
}

QString NoticeVideoPanel::videoPath() const
{
    return notice().Live_VideoPath;
}

// Runs for typed text, setVideoPath() and fill() alike, without a look at Sys_Loading. The path
// goes into Live_VideoPath even when no item is in focus; the item itself loses its times and
// run-time name, as both belonged to the old file.
void NoticeVideoPanel::TextFilePlay_Change()
{
    notice().Live_VideoPath = textFilePlay_->text();
    ItemTexts *v = focusItem();
    if (!v)
        return;
    NoticeTime_Clear(v->FileInfo);
    // The player opens a file by its run-time name: a new file gets none yet.
    v->FileTitle.clear();
    LIST_UpDn_Show();
}

void NoticeVideoPanel::LIST_UpDn_Show()
{
    ShowTime_Deal(0, 0, 0);
}

// Mode 0 stores nothing and refreshes pickers and markers. Mode 1 stores a time that came from a
// marker and refreshes the pickers; mode 2 stores one from a picker and refreshes the markers. The
// control the user moved is thus left alone. which is 0 for both times, 1 for the start, 2 for the
// end.
void NoticeVideoPanel::ShowTime_Deal(int16_t mode, int16_t which, int32_t seconds)
{
    auto &g = sys();
    ItemTexts *v = focusItem();
    if (v) {
        if (mode == 1 || mode == 2)
            NoticeTime_Store(v->FileInfo, which, seconds);
        const NoticeTimes t = NoticeTime_Read(v->FileInfo);
        // PicInfo_MouseUp needs this length to turn a marker's place into seconds, so it is
        // renewed on each pass.
        notice().Live_VideoLength = t.length;
        // Setting a picker fires DTPickerNo_Change, which would store the time again; 0 holds it
        // back.
        g.Sys_Loading = 0;
        if (mode == 0 || mode == 1) {
            const auto show = [](QTimeEdit *picker, int32_t s) {
                // QTime has no 24:00:00, so the value stops at 86399, which is 23:59:59. A start
                // of 3725 seconds shows as 01:02:05.
                const NoticeHms hms = NoticeTime_Hms(std::clamp<int32_t>(s, 0, 86399));
                picker->setTime(QTime(hms.hours, hms.minutes, hms.seconds));
            };
            if (which == 0 || which == 1)
                show(pickers_[0], t.start);
            if (which == 0 || which == 2)
                show(pickers_[1], t.end);
        }
        if (mode == 0 || mode == 2)
            markersShow(which);
    }
    // Set even when there is no item, and whatever the value was before. A caller that is still
    // loading has to set 0 again, as fill() does.
    g.Sys_Loading = -1;
}

// Places the markers from the stored times and the present width of the bar; nothing is written,
// so it may run on any resize.
void NoticeVideoPanel::markersShow(int16_t which)
{
    const ItemTexts *v = focusItem();
    if (!v)
        return;
    const NoticeTimes t = NoticeTime_Read(v->FileInfo);
    const double w = timeBar_->scaleWidth();
    const double m = timeBar_->thumbWidth();
    if (which == 0 || which == 1)
        timeBar_->setThumbLeft(0, NoticeTime_StartLeft(t, w, m));
    if (which == 0 || which == 2)
        timeBar_->setThumbLeft(1, NoticeTime_EndLeft(t, w, m));
}

// Entering 00:01:30 in picker 0 gives index 0 and 90 seconds, so ShowTime_Deal stores 90 as time
// 1, the start, and moves only the start marker.
void NoticeVideoPanel::DTPickerNo_Change(int index)
{
    if (sys().Sys_Loading == 0 || !focusItem())
        return;
    const QTime t = pickers_[static_cast<size_t>(index)]->time();
    ShowTime_Deal(2, static_cast<int16_t>(index + 1), NoticeTime_Seconds(t.hour(), t.minute(), t.second()));
}

// Needs no Sys_Loading test: the signal comes from a mouse click alone, and setPicture() sends
// none.
void NoticeVideoPanel::ImageNo_Click()
{
    ItemTexts *v = focusItem();
    if (!v)
        return;
    muteShow(NoticeMute_Toggle(v->FileInfo));
}

// The volume bar is hidden while muted, so the volume cannot be dragged then; the stored volume is
// not touched here.
void NoticeVideoPanel::muteShow(bool muted)
{
    mute_->setPicture(muted ? 2 : 1);
    volumeBar_->setVisible(!muted);
}

// An index below 0 means that nothing is chosen, and the stored choice then stays.
void NoticeVideoPanel::ComboNo_Click()
{
    ItemTexts *v = focusItem();
    const int index = comboNo_->currentIndex();
    if (sys().Sys_Loading == 0 || !v || index < 0)
        return;
    NoticeDisplay_Store(v->FileInfo, index);
}

// Numbers start at 1 here, so index 1 is checks_[0]; other numbers do nothing.
void NoticeVideoPanel::CheckList_Click(int index)
{
    ItemTexts *v = focusItem();
    if (index != 1 || sys().Sys_Loading == 0 || !v)
        return;
    NoticeLoop_Store(v->FileInfo, checks_[0]->isChecked());
}

void NoticeVideoPanel::ComboMode_Click(int index)
{
    ItemTexts *v = focusItem();
    if (sys().Sys_Loading == 0 || !v)
        return;
    NoticeMode_Store(v->FileMove, index, ComboMode(index)->currentText());
}

void NoticeVideoPanel::SSCmdShow_Click()
{
    // isHidden() asks for the frame's own state. isVisible() would also be false while the panel
    // itself is not on screen, and the button would then never hide the frame.
    if (frameModeShow_->isHidden()) {
        frameModeShow_->show();
        frameModeShow_->raise();
    } else {
        frameModeShow_->hide();
    }
}

// Read afresh for each press and move, so the slide rules work with the present widths and thumb
// places.
NoticeBars NoticeVideoPanel::bars() const
{
    NoticeBars b;
    b.volumeWidth = volumeBar_->scaleWidth();
    b.volumeThumbWidth = volumeBar_->thumbWidth();
    b.volumeThumbLeft = volumeBar_->thumbLeft(0);
    b.timeWidth = timeBar_->scaleWidth();
    b.markerWidth = timeBar_->thumbWidth();
    b.startLeft = timeBar_->thumbLeft(0);
    b.endLeft = timeBar_->thumbLeft(1);
    return b;
}

// The slide rules are told whether loading is under way and whether there is an item, and decide
// from that if a drag begins.
void NoticeVideoPanel::PicInfo_MouseDown(int index, double x)
{
    NoticeSlide_Press(slide_, static_cast<int16_t>(index), x, bars(), sys().Sys_Loading != 0, focusItem() != nullptr);
}

// Moves the thumb and shows the value as the bar's tip, but stores nothing; the item changes on
// release. The volume bar has just thumb 0, on the time bar the end marker is thumb 1.
void NoticeVideoPanel::PicInfo_MouseMove(int index, double x)
{
    const std::optional<NoticeSlideMove> m = NoticeSlide_Move(slide_, static_cast<int16_t>(index), x, bars());
    if (!m)
        return;
    NoticeSlideBar *bar = m->thumb == NoticeThumb_Volume ? volumeBar_ : timeBar_;
    bar->setThumbLeft(m->thumb == NoticeThumb_End ? 1 : 0, m->left);
    bar->setToolTip(QString::number(m->value));
}

// NoticeSlide_Release is called before the test for an item, so that slide_ hears of the release
// even if the item has gone during the drag.
void NoticeVideoPanel::PicInfo_MouseUp(int index, double)
{
    ItemTexts *v = focusItem();
    const NoticeSlideDrop d =
        NoticeSlide_Release(slide_, static_cast<int16_t>(index), v != nullptr, notice().Live_VideoLength);
    if (!v)
        return;
    // Mode 1 updates the picker and leaves the marker where it was dropped.
    if (d.kind == NoticeSlideDrop::Time)
        ShowTime_Deal(1, d.which, d.seconds);
    else if (d.kind == NoticeSlideDrop::Volume)
        NoticeSlide_Apply(v->FileInfo, d);
}

} // namespace qm::consoles
