/*
 * Shows help texts in a single modal window that is made on first use and then kept. Help_Info
 * refreshes the captions, sets the text, shows the window and blocks until it is hidden. Closing
 * only hides it, so the same window serves the next call; the button and the close box fade it out
 * first.
 */
#include "admin/help.h"

#include "mainwin/variant.h"
#include "platform/context.h"
#include "services/lang.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QWindow>

#include <algorithm>

namespace qm::admin {

namespace {
constexpr int kTextLeft = 12, kTextTop = 38, kMargin = 10;
}

HelpState &help()
{
    return ctx().get<HelpState>();
}

QM_HelpInfo::QM_HelpInfo(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMaximizeButtonHint)
{
    setObjectName(QStringLiteral("QM_HelpInfo"));
    close_ = new QPushButton(this);
    close_->setObjectName(QStringLiteral("SSCmdOk_0"));
    close_->setGeometry(28, 4, 62, 25);
    connect(close_, &QPushButton::clicked, this, &QM_HelpInfo::FadeHide);
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("TextHelp"));
    text_->setReadOnly(true);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text_->move(kTextLeft, kTextTop);
    resize(396, 322);
    setModal(true);
    StatusBarList_Info();
}

void QM_HelpInfo::StatusBarList_Info()
{
    setWindowTitle((mainwin::variant().Sys_Title + QM_ProPlay_Lang_Text(49)).trimmed());
    close_->setText(QM_ProPlay_Lang_Text(302));
    QFont f = text_->font();
    // An empty font name keeps the family the text box already has.
    if (!lang().Sys_FontName.isEmpty())
        f.setFamily(lang().Sys_FontName);
    f.setPointSize(11);
    text_->setFont(f);
}

void QM_HelpInfo::FadeHide()
{
    // A second click during the fade must not start another animation; fading_ stays set until the
    // running one finishes.
    if (fading_ || !isVisible())
        return;
    fading_ = true;
    auto *anim = new QPropertyAnimation(this, "windowOpacity", this);
    anim->setDuration(500);
    anim->setStartValue(1.0);
    anim->setEndValue(0.0);
    connect(anim, &QPropertyAnimation::finished, this, [this] {
        fading_ = false;
        reject(); // hides; the modal wait ends
        // Opacity is restored only after hiding, so the window does not flash back, and the next
        // show is not invisible.
        setWindowOpacity(1.0);
    });
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void QM_HelpInfo::closeEvent(QCloseEvent *e)
{
    // A close only hides the window; the close box fades it first.
    e->ignore();
    // Spontaneous events come from the window system; a close() made by the program hides at once.
    if (e->spontaneous())
        FadeHide();
    else
        reject();
}

void QM_HelpInfo::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    if (isMinimized())
        return;
    // At 396 x 322 the text box gets 374 x 274; the floor of 0 stops tiny windows giving negative
    // sizes.
    text_->resize(std::max(0, width() - kTextLeft - kMargin), std::max(0, height() - kTextTop - kMargin));
}

void QM_HelpInfo::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        if (QWindow *h = windowHandle())
            h->startSystemMove();
    }
    QDialog::mousePressEvent(e);
}

void Help_Info(const QString &text)
{
    HelpState &st = help();
    if (!st.window)
        st.window = new QM_HelpInfo(st.parent);
    QM_HelpInfo *w = st.window;
    w->StatusBarList_Info();
    w->TextHelp()->setPlainText(text);
    w->show();
    // Runs before the modal loop; if it hides the window, exec() is skipped, which would otherwise
    // show it again and wait.
    if (auto shown = st.Shown)
        shown(*w);
    if (w && w->isVisible())
        w->exec();
}

void Help_Info(int32_t textNumber)
{
    Help_Info(QM_ProPlay_Lang_Text(textNumber));
}

} // namespace qm::admin
