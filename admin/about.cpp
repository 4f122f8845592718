/*
 * Builds the about dialog and runs it either as a modal box or as the start-up splash, with shared
 * state held in AboutState. StatusBarList_Info collects settings, language texts and variant
 * switches, and About_Face turns them into strings and flags without touching a widget. The result
 * stays in face_, where the help button and the link on the version label read it later. A timer
 * moves the text through the band. The close button and the title bar both go through FadeClose,
 * while About_Unload hides the splash at once.
 */
#include "admin/about.h"

#include "admin/help.h"
#include "mainwin/startup.h"
#include "mainwin/variant.h"
#include "platform/context.h"
#include "platform/ini.h"
#include "services/globals.h"
#include "services/lang.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QWindow>

namespace qm::admin {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
constexpr int kBandHeight = 54;
constexpr int kTextHeight = 150;

// The window handle is null until the native window exists, hence the test. The window system then
// carries out the whole drag, so no move events are tracked here.
void moveByMouse(QWidget *w)
{
    if (QWindow *h = w->window()->windowHandle())
        h->startSystemMove();
}
} // namespace

AboutState &about()
{
    return ctx().get<AboutState>();
}

// With title "Show", an empty info1, text10002 " 9" and date "May", the text starts "Show 9", CR
// LF, "May", then two CR LF that leave a blank line before the credits.
AboutFace About_Face(const AboutInputs &in, const QString &text10002, const QString &text10000,
                     const QString &text10001)
{
    AboutFace f;
    // The date line belongs to this paragraph, so hiding the paragraph removes the date as well.
    if (in.hideFirst == 0) {
        const QString first = in.info1.isEmpty() ? in.title + text10002 : in.info1;
        f.infoText = first + kCrLf + in.versionDate + kCrLf + kCrLf;
    }
    if (in.hideCredits == 0)
        f.infoText += in.credits + kCrLf;
    // One condition decides both the site line and the link, so the label is never clickable
    // without an address.
    const bool site = in.noSite == 0 && !in.site.isEmpty();
    if (site)
        f.infoText += in.site + kCrLf;
    f.helpEnabled = in.noHelp != 1;
    f.siteLink = site;
    f.helpText = QStringLiteral("    ") + in.title + text10000;
    if (in.variant < 4 && site)
        f.helpText += kCrLf + text10001;
    return f;
}

// The result is rebuilt from the parsed host and port instead of returning the input. A host with
// port 8443 and a closing slash therefore keeps the port and loses the slash.
QString Maker_SiteCheck(const QString &value)
{
    const QString v = value.trimmed();
    if (v.isEmpty())
        return QString();
    const QUrl url(v, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty() ||
        !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment() ||
        !(url.path().isEmpty() || url.path() == QLatin1String("/")))
        return QString();
    QString out = QStringLiteral("https://") + url.host();
    // QUrl reports -1 when no port is given.
    if (url.port() > 0)
        out += u':' + QString::number(url.port());
    return out;
}

QString Maker_Site(const QString &iniFile)
{
    return Maker_SiteCheck(ini::getString(iniFile, QStringLiteral("Linux"), QStringLiteral("MakerSite"),
                                          QString(), 500));
}

QM_About::QM_About(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("QM_About"));
    setFixedSize(360, 261);
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(9.75);
    setFont(f);

    labList_ = new QLabel(QStringLiteral("V9.0"), this);
    labList_->setObjectName(QStringLiteral("LabList_0"));
    labList_->setGeometry(4, 90, 85, 21);
    labList_->setAlignment(Qt::AlignCenter);
    QFont big = f;
    big.setPointSizeF(14.25);
    big.setBold(true);
    labList_->setFont(big);
    // A QLabel has no click signal, so eventFilter watches for the mouse release.
    labList_->installEventFilter(this);

    const int top[3] = {85, 108, 128};
    for (int i = 0; i < 3; ++i) {
        auto *l = new QLabel(this);
        l->setObjectName(QStringLiteral("LabelInfo_%1").arg(i));
        l->setGeometry(84, top[i], 265, 20);
        l->setAlignment(Qt::AlignCenter);
        info_[size_t(i)] = l;
    }
    QFont bold = f;
    bold.setPointSizeF(11.25);
    bold.setBold(true);
    info_[0]->setFont(bold);
    info_[0]->setStyleSheet(QStringLiteral("color: #0000C0"));

    band_ = new QWidget(this);
    band_->setObjectName(QStringLiteral("PicInfo"));
    band_->setGeometry(94, 164, 239, kBandHeight);
    text_ = new QPlainTextEdit(band_);
    text_->setObjectName(QStringLiteral("TextInfo"));
    text_->setReadOnly(true);
    text_->setFrameShape(QFrame::NoFrame);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text_->setEnabled(false);
    // The text starts at y = 54, just below the visible part of the band. As a child of the band
    // it is clipped to it, so it enters from the bottom edge.
    text_->setGeometry(0, kBandHeight, band_->width(), kTextHeight);

    close_ = new QPushButton(this);
    close_->setObjectName(QStringLiteral("SSCmdOk_0"));
    close_->setGeometry(129, 230, 62, 25);
    connect(close_, &QPushButton::clicked, this, &QM_About::FadeClose);
    help_ = new QPushButton(QStringLiteral("?"), this);
    help_->setObjectName(QStringLiteral("SSCmdOk_5"));
    help_->setGeometry(200, 229, 25, 25);
    connect(help_, &QPushButton::clicked, this, &QM_About::SSPlay_Help);

    scroll_ = new QTimer(this);
    scroll_->setInterval(50);
    connect(scroll_, &QTimer::timeout, this, &QM_About::scroll);
    // Must follow the creation of the widgets, because it writes into them.
    StatusBarList_Info();
    scroll_->start();
}

void QM_About::StatusBarList_Info()
{
    const QString iniFile = mainwin::startup().Sys_IniPlay;
    const QString prefix = lang().Sys_LangKey;
    const QString sec = QStringLiteral("About");
    auto value = [&](const QString &key) { return ini::getString(iniFile, sec, key, QString(), 500); };

    setWindowTitle(QM_ProPlay_Lang_Text(301));
    close_->setText(QM_ProPlay_Lang_Text(302));
    help_->setToolTip(QM_ProPlay_Lang_Text(303));
    // The keys end in List0 to List2, and an empty value falls back to language texts 42 to 44.
    for (int i = 0; i < 3; ++i) {
        const QString v = value(prefix + QStringLiteral("List") + QString::number(i));
        info_[size_t(i)]->setText(v.isEmpty() ? QM_ProPlay_Lang_Text(42 + i) : v);
    }
    const mainwin::VariantState &var = mainwin::variant();
    AboutInputs in;
    in.title = var.Sys_Title;
    in.info1 = value(prefix + QStringLiteral("Info1"));
    in.versionDate = var.Sys_DateText;
    in.credits = QM_ProPlay_Lang_Text(10003);
    in.site = Maker_Site(iniFile);
    in.hideFirst = var.Sys_VariantFlags[1];
    in.hideCredits = var.Sys_VariantFlags[2];
    in.noHelp = var.Sys_VariantFlags[3];
    in.noSite = var.Sys_NoWebLink;
    in.variant = sys().Sys_Variant;
    face_ = About_Face(in, QM_ProPlay_Lang_Text(10002), QM_ProPlay_Lang_Text(10000), QM_ProPlay_Lang_Text(10001));
    help_->setEnabled(face_.helpEnabled);
    labList_->setCursor(face_.siteLink ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // eventFilter opens whatever this tooltip holds, so it must stay the address checked by
    // Maker_Site.
    labList_->setToolTip(face_.siteLink ? in.site : QString());

    const QString copyright = value(QStringLiteral("About Copyright"));
    if (!copyright.isEmpty())
        labList_->setText(copyright);
    if (!lang().Sys_FontName.isEmpty()) {
        QFont tf(lang().Sys_FontName);
        tf.setPointSize(9);
        text_->setFont(tf);
    }
    text_->setPlainText(face_.infoText);
    Show_CopyRight();
}

void QM_About::Show_CopyRight()
{
    about().Sys_AboutLine = labList_->text();
}

void QM_About::SSPlay_Help()
{
    Help_Info(face_.helpText);
}

void QM_About::FadeClose()
{
    // A second click during the fade must not start another animation. The flag is not reset, so a
    // box fades once in its life.
    if (fading_)
        return;
    fading_ = true;
    auto *anim = new QPropertyAnimation(this, "windowOpacity", this);
    anim->setDuration(500);
    anim->setStartValue(windowOpacity());
    anim->setEndValue(0.0);
    connect(anim, &QPropertyAnimation::finished, this, [this] {
        // Set before the calls that close the box, so closeEvent lets them pass.
        closing_ = true;
        done(QDialog::Accepted);
        close();
    });
    anim->start();
}

void QM_About::closeEvent(QCloseEvent *e)
{
    // A spontaneous event comes from the window system, such as the title bar's close box. A
    // close() made by the program goes through without a fade.
    if (closing_ || !e->spontaneous()) {
        QDialog::closeEvent(e);
        return;
    }
    // The close box fades like the close button.
    e->ignore();
    FadeClose();
}

void QM_About::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        moveByMouse(this);
    QDialog::mousePressEvent(e);
}

bool QM_About::eventFilter(QObject *o, QEvent *e)
{
    if (o == labList_ && e->type() == QEvent::MouseButtonRelease && face_.siteLink) {
        const QUrl url(labList_->toolTip());
        if (const auto &open = about().Open_Url)
            open(url);
        else
            QDesktopServices::openUrl(url);
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void QM_About::scroll()
{
    int top = text_->y();
    // The text is 150 high, so top runs from 54 down to -151 and then jumps back to 54. That is
    // 206 ticks of 50 ms, about 10 seconds a round.
    if (top + text_->height() >= 0)
        --top;
    else
        top = band_->height();
    text_->move(0, top);
}

void IDD_QM_About_Show()
{
    QM_About box(about().parent);
    // The box lives on the stack, so Qt must not delete it on closing.
    box.setAttribute(Qt::WA_DeleteOnClose, false);
    box.setModal(true);
    box.show();
    // Works on a copy, so the callback may replace about().Shown while it runs.
    if (const auto shown = about().Shown)
        shown(box);
    // The callback may already have closed the box, and exec() would show it again.
    if (box.isVisible())
        box.exec();
}

bool About_Show()
{
    AboutState &st = about();
    if (!st.splash) {
        st.splash = new QM_About(st.parent);
        st.splash->setAttribute(Qt::WA_DeleteOnClose, true);
    }
    st.splash->show();
    st.splash->Show_CopyRight();
    return true;
}

void About_Unload()
{
    AboutState &st = about();
    if (st.splash) {
        QM_About *s = st.splash;
        // Cleared first, so a following About_Show builds a new splash while the old one waits for
        // the event loop to delete it.
        st.splash.clear();
        s->hide();
        s->deleteLater();
    }
}

} // namespace qm::admin
