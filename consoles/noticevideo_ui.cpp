#include "consoles/noticevideo_ui.h"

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

void NoticeSlideBar::setThumbLeft(int thumb, double left)
{
    if (thumb < 0 || thumb >= count_)
        return;
    lefts_[static_cast<size_t>(thumb)] = left;
    update();
}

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

void NoticeSlideBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF track(0, height() / 2.0 - 2, width(), 4);
    p.setPen(palette().color(QPalette::Dark));
    p.setBrush(palette().color(QPalette::Base));
    p.drawRect(track);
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
        p.drawArc(QRectF(8, 4, 5, 8), -60 * 16, 120 * 16);
        p.drawArc(QRectF(8, 2, 8, 12), -60 * 16, 120 * 16);
    }
}

void NoticeMuteImage::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
}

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

    connect(cmdFilePlay_, &QToolButton::clicked, this, &NoticeVideoPanel::filePlayClicked);
    captions();
    presets();
}

NoticeVideoPanel::~NoticeVideoPanel() = default;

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
    comboNo_->clear();
    for (int32_t n = 820; n <= 826; ++n)
        comboNo_->addItem(T(n));
}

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

void NoticeVideoPanel::fill() {}

void NoticeVideoPanel::setVideoPath(const QString &path)
{
    textFilePlay_->setText(path);
}

QString NoticeVideoPanel::videoPath() const
{
    return textFilePlay_->text();
}

void NoticeVideoPanel::LIST_UpDn_Show()
{
    ShowTime_Deal(0, 0, 0);
}

void NoticeVideoPanel::ShowTime_Deal(int16_t, int16_t, int32_t) {}
void NoticeVideoPanel::TextFilePlay_Change() {}
void NoticeVideoPanel::DTPickerNo_Change(int) {}
void NoticeVideoPanel::ImageNo_Click() {}
void NoticeVideoPanel::ComboNo_Click() {}
void NoticeVideoPanel::CheckList_Click(int) {}
void NoticeVideoPanel::ComboMode_Click(int) {}
void NoticeVideoPanel::SSCmdShow_Click() {}
void NoticeVideoPanel::PicInfo_MouseDown(int, double) {}
void NoticeVideoPanel::PicInfo_MouseMove(int, double) {}
void NoticeVideoPanel::PicInfo_MouseUp(int, double) {}
void NoticeVideoPanel::muteShow(bool) {}

} // namespace qm::consoles
