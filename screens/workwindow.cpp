#include "screens/workwindow.h"

#include "services/msgbox.h"

#include <QAbstractButton>
#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QTimer>

namespace qm::screens {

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

    timerMsgBox_ = new QTimer(this);
    timerMsgBox_->setObjectName(QStringLiteral("TimerMsgBox"));
    connect(timerMsgBox_, &QTimer::timeout, this, [] { QM_ProPlay_MsgBox_Timer(); });
}

// Touches no module state (see Form_Playing).
Form_Play_Use::~Form_Play_Use() = default;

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
    box->setWindowModality(Qt::ApplicationModal);
    boxes_.append(box);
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
        if (QAbstractButton *ok = box->button(QMessageBox::Ok))
            ok->click();
        else
            box->done(QMessageBox::Ok);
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
