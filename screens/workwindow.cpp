#include "screens/workwindow.h"

#include "screens/screens.h"
#include "services/globals.h"
#include "services/msgbox.h"

#include <QAbstractButton>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace qm::screens {

QString ColorView_Text(QPoint at, QRgb colour)
{
    return QStringLiteral("(%1,%2)\r\nRGB(%3,%4,%5)")
        .arg(at.x())
        .arg(at.y())
        .arg(qRed(colour))
        .arg(qGreen(colour))
        .arg(qBlue(colour));
}

QPoint ColorView_LabelPlace(QPoint at, QSize label, QSize client)
{
    const int left = at.x() + label.width() > client.width() ? at.x() - 5 - label.width() : at.x() + 5;
    const int top = at.y() + label.height() > client.height() ? at.y() - 5 - label.height() : at.y() + 5;
    return {left, top};
}

namespace {

// Closes a box as if its button were pressed.
void pressOk(QMessageBox *box)
{
    if (!box || !box->isVisible())
        return;
    if (QAbstractButton *ok = box->button(QMessageBox::Ok))
        ok->click();
    else
        box->done(QMessageBox::Ok);
}

} // namespace

QMessageBox::Icon MsgBox_Icon(int32_t style)
{
    switch (style & 0xF0) {
    case MB_Stop:
        return QMessageBox::Critical;
    case 32:
        return QMessageBox::Question;
    case MB_Warning:
        return QMessageBox::Warning;
    case MB_Information:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

Form_Play_Use::Form_Play_Use(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Form_Play_Use"));
    setAttribute(Qt::WA_QuitOnClose, false);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 128));
    pal.setColor(QPalette::WindowText, QColor(255, 0, 0));
    setPalette(pal);
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(9);
    setFont(f);
    // Kept over the primary screen, so that the boxes it owns appear in its middle.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->geometry());

    // The colour view's label: white on blue, centred, hidden.
    labShow_ = new QLabel(QStringLiteral("RGB(255,255,255)"), this);
    labShow_->setObjectName(QStringLiteral("LabShow_0"));
    labShow_->setAlignment(Qt::AlignCenter);
    labShow_->setAutoFillBackground(true);
    QPalette lp = labShow_->palette();
    lp.setColor(QPalette::Window, QColor(0, 0, 192));
    lp.setColor(QPalette::WindowText, Qt::white);
    labShow_->setPalette(lp);
    labShow_->setAttribute(Qt::WA_TransparentForMouseEvents);
    labShow_->hide();
    setMouseTracking(true);

    timerMsgBox_ = new QTimer(this);
    timerMsgBox_->setObjectName(QStringLiteral("TimerMsgBox"));
    connect(timerMsgBox_, &QTimer::timeout, this, [] { QM_ProPlay_MsgBox_Timer(); });
}

// Touches no module state (see Form_Playing). The open boxes are children of
// this window: they go here, while the list that follows them still stands
// (the base class would delete them after it, and each box's end removes
// itself from the list).
Form_Play_Use::~Form_Play_Use()
{
    const QList<QPointer<QMessageBox>> open = std::exchange(boxes_, {});
    for (const QPointer<QMessageBox> &box : open)
        delete box.data();
}

void Form_Play_Use::MsgBox_Install()
{
    MsgBoxState &s = msgBox();
    QPointer<Form_Play_Use> self(this);
    s.show = [self](const QString &text, const QString &title, int32_t style) {
        if (self)
            self->MsgBox_Show(text, title, style);
    };
    s.close = [self](const QString &title) {
        if (self)
            self->MsgBox_Close(title);
    };
    s.armTimer = [self](int32_t ms) {
        if (self)
            self->TimerMsgBox_Arm(ms);
    };
    // A box armed before this window existed carries on with this timer.
    if (s.ownTimer && s.ownTimer->isActive()) {
        TimerMsgBox_Arm(s.ownTimer->interval());
        s.ownTimer->stop();
    }
}

void Form_Play_Use::MsgBox_Show(const QString &text, const QString &title, int32_t style)
{
    QPointer<QMessageBox> box = new QMessageBox(MsgBox_Icon(style), title, text, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("MsgBox"));
    // The text is shown as it stands, never read as markup.
    box->setTextFormat(Qt::PlainText);
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
    // Every box closes at its own time, whatever opens or closes around it.
    const int64_t ms = std::clamp<int64_t>(int64_t(msgBox().MsgBox_Seconds) * 1000, 0, INT32_MAX);
    if (ms > 0) {
        auto *own = new QTimer(box);
        own->setObjectName(QStringLiteral("MsgBoxClose"));
        own->setSingleShot(true);
        connect(own, &QTimer::timeout, box, [b = box.data()] { pressOk(b); });
        own->start(int(ms));
    }
    boxes_.append(box);
    if (sys().Play_State > 0) {
        // While the screens play a box never holds anything back: it is
        // shown and the call returns; the box goes when it is closed.
        box->setWindowModality(Qt::NonModal);
        box->setAttribute(Qt::WA_ShowWithoutActivating);
        connect(box, &QDialog::finished, box, &QObject::deleteLater);
        // Taken out of the list once the box is gone whole (while it is
        // being destroyed it is no longer a message box).
        connect(box, &QObject::destroyed, this, [this] { boxes_.removeAll(nullptr); }, Qt::QueuedConnection);
        box->show();
        return;
    }
    box->setWindowModality(Qt::ApplicationModal);
    box->exec();
    boxes_.removeAll(box);
    boxes_.removeAll(nullptr);
    delete box.data(); // gone already when this window was deleted meanwhile
}

bool Form_Play_Use::MsgBox_Close(const QString &title)
{
    for (qsizetype i = boxes_.size() - 1; i >= 0; --i) {
        QMessageBox *box = boxes_.at(i);
        if (!box || !box->isVisible() || box->windowTitle() != title)
            continue;
        pressOk(box);
        return true;
    }
    return false;
}

void Form_Play_Use::TimerMsgBox_Arm(int32_t intervalMs)
{
    if (intervalMs <= 0) {
        timerMsgBox_->stop();
        return;
    }
    timerMsgBox_->start(intervalMs);
}

QList<QMessageBox *> Form_Play_Use::MsgBox_Open() const
{
    QList<QMessageBox *> open;
    for (const QPointer<QMessageBox> &b : boxes_) {
        if (b && b->isVisible())
            open.append(b.data());
    }
    return open;
}

} // namespace qm::screens

namespace qm::screens {

void Form_Play_Use::ColorView_Start(const QRect &place, const QImage &desktop)
{
    setGeometry(place);
    picture_ = desktop.convertToFormat(QImage::Format_RGB32);
    lineTest_ = true;
    labShow_->show();
    show();
    raise();
    update();
}

void Form_Play_Use::ColorView_Renew(const QImage &desktop)
{
    picture_ = desktop.convertToFormat(QImage::Format_RGB32);
    update();
}

void Form_Play_Use::ColorView_MouseMove(QPoint at)
{
    if (screens().Sys_MouseColor != -1)
        return;
    crossAt_ = at;
    const QRgb colour = picture_.valid(at) ? picture_.pixel(at) : qRgb(0, 0, 0);
    // The label is sized to its text before it is placed.
    labShow_->setText(ColorView_Text(at, colour).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    labShow_->adjustSize();
    labShow_->move(ColorView_LabelPlace(at, labShow_->size(), size()));
    update();
}

void Form_Play_Use::ColorView_MouseDown()
{
    if (screens().Sys_MouseColor != -1)
        return;
    screens().Sys_MouseColor = 0;
    lineTest_ = false;
    labShow_->hide();
    hide();
}

void Form_Play_Use::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (picture_.isNull())
        p.fillRect(rect(), palette().color(QPalette::Window));
    else
        p.drawImage(0, 0, picture_);
    if (lineTest_) {
        // White lines that invert what lies under them.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setPen(QPen(Qt::white, 1));
        p.drawLine(0, crossAt_.y(), width(), crossAt_.y());
        p.drawLine(crossAt_.x(), 0, crossAt_.x(), height());
    }
}

void Form_Play_Use::mouseMoveEvent(QMouseEvent *e)
{
    ColorView_MouseMove(e->position().toPoint());
}

void Form_Play_Use::mousePressEvent(QMouseEvent *)
{
    ColorView_MouseDown();
}

} // namespace qm::screens
