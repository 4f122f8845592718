/*
 * Runs the update dialog and the small advertising window. A check fetches the update text and its
 * signature, decides, then asks for the archive's header; a positive result leaves an offer that a
 * second run downloads, verifies and puts to the operator. The steps are asynchronous: each stores
 * its follow-up in next_, which the fetch's finished signal takes out and calls. Update_Busy spans
 * a run from Update_Do to endRun, so one run exists at a time. Both windows show their pages
 * through hooks and work without them.
 */
#include "admin/updatewin.h"

#include "admin/about.h"
#include "mainwin/startup.h"
#include "mainwin/variant.h"
#include "platform/context.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

namespace qm::admin {

namespace {

// Twips per pixel at 96 dpi (1440 / 96); the windows' sizes are given in twips.
constexpr int kTwips = 15;
constexpr double kMegabyte = 1048576.0;

// A failed read is not reported: the caller gets what readRegular left in the array, which starts
// empty. A missing signature file therefore reaches the verification as empty data.
QByteArray fileBytes(const QString &path, qint64 max)
{
    QByteArray bytes;
    file::readRegular(path, max, bytes);
    return bytes;
}

QString settingsFile()
{
    const QString ini = mainwin::startup().Sys_IniPlay;
    return ini.isEmpty() ? path::appPath() + QStringLiteral("qmplay.ini") : ini;
}

QString tempDir()
{
    const QString t = updateWin().Update_Path;
    return t.isEmpty() ? path::appPath() + QStringLiteral("temp/") : t;
}

// setPath replaces the path alone; scheme, host and port stay those of the checked site.
QUrl siteUrl(const QUrl &site, const QString &path)
{
    QUrl u = site;
    u.setPath(path);
    return u;
}

// Either flag is enough to shut off the visit button and the second and third tabs.
bool sitePagesHidden()
{
    const mainwin::VariantState &v = mainwin::variant();
    return v.Sys_VariantFlags[5] == 1 || v.Sys_NoWebLink == 1;
}

// Without a hook, or when the hook returns null, a plain widget stands in, so the callers can lay
// out page_ without a null check.
QWidget *makePage(QWidget *parent)
{
    const UpdatePageHooks &h = updateWin().pages;
    QWidget *w = h.Page_Create ? h.Page_Create(parent) : nullptr;
    return w ? w : new QWidget(parent);
}

// Without a hook nothing is loaded and done is not called, so no step of a run may wait for it.
void goPage(QWidget *view, const QUrl &url, std::function<void(bool)> done)
{
    const UpdatePageHooks &h = updateWin().pages;
    if (h.Page_Go)
        h.Page_Go(view, url, std::move(done));
}

} // namespace

UpdateWinState &updateWin()
{
    return ctx().get<UpdateWinState>();
}

// Tabs count from 0 and page files from 1. Out-of-range tabs are clamped: -1 gives page 1 and 7
// gives page 3.
QString Update_PagePath(int tab)
{
    return QStringLiteral("/update/qmplay_update%1.htm").arg(qBound(0, tab, 2) + 1);
}

QString Update_VisitPath(int tab)
{
    switch (tab) {
    case 1:
        return QStringLiteral("/soft13.htm");
    case 2:
        return QStringLiteral("/tarvex8/801.htm");
    default:
        return QStringLiteral("/soft12.asp");
    }
}

// Gives a page from 1 to 3. A positive number moves on by one, and 3 wraps to 1. With 0 the start
// is drawn: 0.25 becomes 0.5, rounds to 0 and gives page 1; 0.75 becomes 1.5, rounds to 2 and
// gives page 3.
int Update_DemoNext(int current, double random)
{
    if (current <= 0)
        current = int(std::nearbyint(qBound(0.0, random, 1.0) * 2)); // halves go to the even one
    return current > 2 ? 1 : current + 1;
}

// With 1572864 of 3145728 bytes the text after the name is " ( 1.50/3.00 MB) 50%". A total of 0
// counts as complete, which also avoids the division. The fixed locale keeps point and comma the
// same on every system.
QString Update_ProgressText(const QString &name, qint64 received, qint64 total)
{
    const QLocale c(QLocale::English, QLocale::UnitedStates);
    const double fraction = total > 0 ? double(received) / double(total) : 1.0;
    return name + QStringLiteral(" ( ") + c.toString(double(received) / kMegabyte, 'f', 2) + u'/'
        + c.toString(double(total) / kMegabyte, 'f', 2) + QStringLiteral(" MB) ")
        + QString::number(qRound(fraction * 100)) + u'%';
}

// ---------------------------------------------------------------- QM_Update

QM_Update::QM_Update(QWidget *parent) : QDialog(parent), nam_(std::make_unique<QNetworkAccessManager>())
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // 7470 by 6765 twips make 498 by 451 pixels.
    setFixedSize(7470 / kTwips, 6765 / kTwips);
    fetch_ = std::make_unique<UpdateFetch>(*nam_);
    // Taken once here, so the marks of a check and the archive name of the later download belong
    // to the same language.
    lang_ = lang().Sys_LangKey;

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->setSpacing(2);
    bar_ = new QToolBar(this);
    bar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Slots follow the toolbar positions, counted from 1 with the separator at 3; Toolbar() gives
    // null outside 1 to 5.
    actions_[1] = bar_->addAction(style()->standardIcon(QStyle::SP_BrowserReload), QString());
    actions_[2] = bar_->addAction(style()->standardIcon(QStyle::SP_ArrowDown), QString());
    actions_[3] = bar_->addSeparator();
    actions_[4] = bar_->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), QString());
    actions_[5] = bar_->addAction(style()->standardIcon(QStyle::SP_DialogHelpButton), QString());
    // Stays off until checkArchiveSize has an offer to download.
    actions_[2]->setEnabled(false);
    connect(actions_[1], &QAction::triggered, this, [this] { Update_Do(0); });
    connect(actions_[2], &QAction::triggered, this, [this] { Update_Do(1); });
    connect(actions_[4], &QAction::triggered, this, [this] {
        const UpdateSettings s = settings();
        if (!s.site.isEmpty() && !sitePagesHidden())
            QDesktopServices::openUrl(siteUrl(s.site, Update_VisitPath(tabs_->currentIndex())));
    });
    lay->addWidget(bar_);

    tabs_ = new QTabBar(this);
    for (int i = 0; i < 3; ++i)
        tabs_->addTab(QString());
    // Connected after the tabs are added: the first addTab makes its tab current, which would call
    // SSTabMode_Click while page_ and frame_ do not exist yet.
    connect(tabs_, &QTabBar::currentChanged, this, &QM_Update::SSTabMode_Click);
    lay->addWidget(tabs_);
    page_ = makePage(this);
    lay->addWidget(page_, 1);

    frame_ = new QFrame(this);
    frame_->setFrameShape(QFrame::StyledPanel);
    auto *fl = new QVBoxLayout(frame_);
    auto *top = new QHBoxLayout;
    status_ = new QLabel(frame_);
    status_->setAlignment(Qt::AlignCenter);
    status_->setWordWrap(true);
    hide_ = new QPushButton(style()->standardIcon(QStyle::SP_TitleBarCloseButton), QString(), frame_);
    hide_->setFlat(true);
    hide_->setFixedSize(18, 18);
    connect(hide_, &QPushButton::clicked, frame_, &QWidget::hide);
    top->addWidget(status_, 1);
    top->addWidget(hide_, 0, Qt::AlignTop);
    fl->addLayout(top);
    track_ = new QFrame(frame_);
    track_->setFrameShape(QFrame::Panel);
    track_->setFrameShadow(QFrame::Sunken);
    track_->setFixedHeight(22);
    // This label is the coloured bar, and its width shows the fraction done. The text label lies
    // over it with a transparent background, so the bar shows through.
    labNet_[1] = new QLabel(track_);
    labNet_[1]->setStyleSheet(QStringLiteral("background-color: #00c000;"));
    labNet_[1]->hide();
    labNet_[0] = new QLabel(track_);
    labNet_[0]->setAlignment(Qt::AlignCenter);
    labNet_[0]->setAttribute(Qt::WA_TranslucentBackground);
    fl->addWidget(track_);
    auto *bottom = new QHBoxLayout;
    labNet_[2] = new QLabel(frame_);
    labNet_[2]->setAlignment(Qt::AlignCenter);
    cancel_ = new QPushButton(frame_);
    cancel_->setEnabled(false);
    connect(cancel_, &QPushButton::clicked, this, &QM_Update::Cancel);
    bottom->addWidget(labNet_[2], 1);
    bottom->addWidget(cancel_);
    fl->addLayout(bottom);
    frame_->hide();
    lay->addWidget(frame_);

    // progressName_ is set only while the archive itself is downloading, so the text and signature
    // files do not move the bar. An unknown total is skipped because no fraction can be formed.
    connect(fetch_.get(), &UpdateFetch::progress, this, [this](qint64 got, qint64 total) {
        if (!progressName_.isEmpty() && total > 0)
            showProgress(double(got) / double(total), Update_ProgressText(progressName_, got, total));
    });
    connect(fetch_.get(), &UpdateFetch::finished, this, [this](const UpdateFetchResult &r) {
        // The follow-up is moved out before the call because it may store the next one through
        // fetchThen; clearing next_ afterwards would lose that step. The local copy also keeps the
        // running function alive.
        auto next = std::move(next_);
        next_ = nullptr;
        if (next)
            next(r);
    });

    StatusBarList_Info();
    LIST_UpDn();
    // SSTabMode_Click repeats this condition; without it there, a tab change would enable the
    // check again.
    if (sys().Sys_Variant > 2)
        actions_[1]->setEnabled(false);
    if (const QScreen *sc = QGuiApplication::primaryScreen()) {
        const QRect g = sc->availableGeometry();
        move(g.center() - QPoint(width() / 2, height() / 2));
    }
    // The first page a second after the window opens.
    QTimer::singleShot(1000, this, [this] { SSTabMode_Click(tabs_->currentIndex()); });
}

QM_Update::~QM_Update()
{
    // Cleared first, so that an end reported while the fetch is being destroyed runs no follow-up
    // on a dying window. The fetch goes before the network manager it refers to.
    next_ = nullptr;
    fetch_.reset(); // a running download ends here and its part is deleted
}

QAction *QM_Update::Toolbar(int position) const
{
    return position >= 1 && position <= 5 ? actions_[size_t(position)] : nullptr;
}

void QM_Update::StatusBarList_Info()
{
    setWindowTitle(QM_ProPlay_Lang_Text(1781) + QStringLiteral(" -- ") + about().Sys_AboutLine);
    actions_[1]->setText(QM_ProPlay_Lang_Text(1782));
    actions_[2]->setText(QM_ProPlay_Lang_Text(1783));
    actions_[4]->setText(QM_ProPlay_Lang_Text(1784));
    actions_[5]->setText(QM_ProPlay_Lang_Text(2731));
    for (int i = 0; i < 3; ++i)
        tabs_->setTabText(i, QM_ProPlay_Lang_Text(1785 + i));
    cancel_->setText(QM_ProPlay_Lang_Text(Update_Text_Cancel));
    if (!lang().Sys_FontName.isEmpty()) {
        for (QLabel *l : {labNet_[0], labNet_[1], labNet_[2], status_}) {
            QFont f = l->font();
            f.setFamily(lang().Sys_FontName);
            l->setFont(f);
        }
    }
}

// The first tab is left enabled even when site pages are hidden, since the check belongs to it.
void QM_Update::LIST_UpDn()
{
    const bool hidden = sitePagesHidden();
    actions_[4]->setEnabled(!hidden);
    tabs_->setTabEnabled(1, !hidden);
    tabs_->setTabEnabled(2, !hidden);
}

void QM_Update::SSTabMode_Click(int tab)
{
    actions_[1]->setEnabled(tab == 0 && sys().Sys_Variant <= 2);
    // Leaving the first tab hides the progress frame. Coming back does not show it again, as a
    // hidden frame skips this branch; Update_Do does.
    if (frame_->isVisible())
        frame_->setVisible(tab == 0);
    // Blanked first, so the previous tab's page does not stay visible when there is no site or the
    // new page is slow.
    goPage(page_, QUrl(QStringLiteral("about:blank")), nullptr);
    const UpdateSettings s = settings();
    if (!s.site.isEmpty())
        goPage(page_, siteUrl(s.site, Update_PagePath(tab)), nullptr);
}

// The file is read again on each call, so every step works with the key and site as they stand at
// that moment.
UpdateSettings QM_Update::settings() const
{
    return Update_ReadSettings(fileBytes(settingsFile(), 1024 * 1024), lang_);
}

// Text 0 clears the line; the number and colour are also kept as state beside the label.
void QM_Update::setStatus(int text, bool red)
{
    statusText_ = text;
    statusRed_ = red;
    status_->setText(text ? QM_ProPlay_Lang_Text(text) : QString());
    status_->setStyleSheet(red ? QStringLiteral("color: red;") : QStringLiteral("color: black;"));
}

// The track has no layout, so both labels are placed by hand on each call. Fraction 0 hides the
// bar; others are clamped, so 0.25 of a 400 pixel track draws 100 pixels and 1.2 fills it.
void QM_Update::showProgress(double fraction, const QString &text)
{
    const QRect r = track_->contentsRect();
    labNet_[0]->setGeometry(r);
    labNet_[0]->setText(text);
    if (fraction != 0) {
        labNet_[1]->setGeometry(r.x(), r.y(), int(r.width() * qBound(0.0, fraction, 1.0)), r.height());
        labNet_[1]->show();
    } else {
        labNet_[1]->hide();
    }
    labNet_[0]->raise();
}

// There is one slot for the follow-up, so this may be called only when no fetch is running. It is
// stored before start(), so even an immediate failure finds it.
void QM_Update::fetchThen(const QString &name, qint64 max, std::function<void(const UpdateFetchResult &)> next)
{
    const UpdateSettings s = settings();
    next_ = std::move(next);
    fetch_->start(Update_FileUrl(s.site, name), tempDir(), name, max);
}

// Mode 0 checks, any other mode downloads what a check offered, and a call during a run cancels
// that run instead. Every path must reach endRun(), or the next click would cancel rather than
// start.
void QM_Update::Update_Do(int16_t mode)
{
    if (Update_Busy != 0) {
        Cancel();
        return;
    }
    Update_Busy = 1;
    cancel_->setEnabled(true);
    frame_->show();
    showProgress(0, QString());
    labNet_[2]->clear();
    setStatus(0, false);
    progressName_.clear();

    const UpdateSettings s = settings();
    if (s.key.isEmpty() || !Minisign_ReadKey(s.key).ok) {
        setStatus(Update_Text_NoKey, true); // nothing is fetched without the key
        return endRun();
    }
    if (s.site.isEmpty()) {
        setStatus(Update_Text_NoSite, true);
        return endRun();
    }
    const QString text = Update_TextName();
    if (mode == 0) {
        setStatus(Update_Text_Checking, false);
        fetchThen(text, Update_MaxTextBytes, [this, text](const UpdateFetchResult &r) {
            if (!r.ok) {
                setStatus(r.text, true);
                return endRun();
            }
            fetchThen(text + QStringLiteral(".minisig"), Minisign_MaxSigBytes, [this](const UpdateFetchResult &sig) {
                // Only a cancel ends the run here. After other signature failures checkText still
                // runs, and Update_DecideText judges text and signature together.
                if (!sig.ok && sig.text == Update_Text_Aborted) {
                    setStatus(sig.text, true);
                    return endRun();
                }
                checkText();
            });
        });
        return;
    }
    // A download needs the marks and length of an earlier check; without them the run ends at
    // once.
    if (!haveOffer_)
        return endRun();
    const QString archive = Update_ArchiveName(lang_, sys().Sys_Variant);
    setStatus(Update_Text_Downloading, false);
    progressName_ = archive;
    fetchThen(archive, Update_MaxArchiveBytes, [this, archive](const UpdateFetchResult &r) {
        // Cleared before the signature is fetched, so its few bytes do not redraw the bar under
        // the archive's name.
        progressName_.clear();
        if (!r.ok) {
            setStatus(r.text, true);
            return endRun();
        }
        // The archive must be the one the check announced.
        if (checkedLength_ >= 0 && r.bytes != checkedLength_) {
            // The finished download already carries its final name, so the fetch no longer removes
            // it. If 5000 bytes were announced and 4999 came, it is deleted here.
            QFile::remove(Update_FinalPath(tempDir(), archive));
            setStatus(Update_Text_BadLength, true);
            return endRun();
        }
        if (!r.lastModified.isEmpty())
            labNet_[2]->setText(QM_ProPlay_Lang_Text(1788) + r.lastModified);
        fetchThen(archive + QStringLiteral(".minisig"), Minisign_MaxSigBytes, [this](const UpdateFetchResult &sig) {
            if (!sig.ok && sig.text == Update_Text_Aborted) {
                // The archive is complete but not yet verified at this point, so a cancel must not
                // leave it under its final name.
                QFile::remove(Update_FinalPath(tempDir(), Update_ArchiveName(lang_, sys().Sys_Variant)));
                setStatus(sig.text, true);
                return endRun();
            }
            checkArchive();
        });
    });
}

// Reads both files back from disk and acts on the decision: an unverified text is rejected, a
// newer offer continues with the archive's header, and anything else ends the run with the
// decision's status.
void QM_Update::checkText()
{
    const UpdateSettings s = settings();
    const QString path = Update_FinalPath(tempDir(), Update_TextName());
    const QByteArray text = fileBytes(path, Update_MaxTextBytes);
    const QByteArray sig = fileBytes(path + QStringLiteral(".minisig"), Minisign_MaxSigBytes);
    const UpdateDecision d = Update_DecideText(s, text, sig, lang_);
    switch (d.step) {
    case UpdateStep::Unverified:
        // The decision does not carry the reason, so the verification is repeated to obtain it for
        // the log. It works on the bytes in memory, not on the files being deleted.
        Update_Reject(path, Minisign_VerifyNamed(text, sig, Minisign_ReadKey(s.key), Update_TextName()));
        break;
    case UpdateStep::Ask:
        // The run stays busy here; the follow-up of the header request ends it.
        offered_ = d.offered;
        return checkArchiveSize();
    default:
        break;
    }
    setStatus(d.text, d.red);
    endRun();
}

void QM_Update::checkArchiveSize()
{
    // Only the archive's header: its size and date; the body waits for Update.
    const QString name = Update_ArchiveName(lang_, sys().Sys_Variant);
    // Set directly because head() stores no file and does not go through fetchThen; the same
    // finished signal calls it.
    next_ = [this, name](const UpdateFetchResult &r) {
        if (!r.ok) {
            if (r.text == Update_Text_NoLength)
                QM_ProPlay_MsgBox_Info(QM_ProPlay_Lang_Text(r.text), MB_Warning, QM_ProPlay_Lang_Text(1));
            setStatus(r.text, true);
            return endRun();
        }
        // Kept for Update_Do, which compares it with the number of bytes the later download
        // delivers.
        checkedLength_ = r.length;
        haveOffer_ = true;
        actions_[2]->setEnabled(true);
        // The full bar is only the background for name and size; no part of the archive has been
        // downloaded yet.
        showProgress(1, Update_SizeText(name, r.length));
        labNet_[2]->setText(QM_ProPlay_Lang_Text(1788) + r.lastModified);
        setStatus(Update_Text_Checking, false);
        endRun();
    };
    fetch_->head(Update_FileUrl(settings().site, name), Update_MaxArchiveBytes);
}

void QM_Update::checkArchive()
{
    const UpdateSettings s = settings();
    const QString name = Update_ArchiveName(lang_, sys().Sys_Variant);
    const QString path = Update_FinalPath(tempDir(), name);
    // The whole archive, up to 512 MB, is held in memory while it is checked.
    const QByteArray archive = fileBytes(path, Update_MaxArchiveBytes);
    const QByteArray sig = fileBytes(path + QStringLiteral(".minisig"), Minisign_MaxSigBytes);
    // The offered marks and the name go into the decision, so the archive is judged as the one the
    // check announced and not merely as a signed file.
    const UpdateDecision d = Update_DecideArchive(s, offered_, name, archive, sig);
    if (d.step == UpdateStep::Unverified) {
        Update_Reject(path, Minisign_VerifyNamed(archive, sig, Minisign_ReadKey(s.key), name, offered_.mark,
                                                 offered_.markUpdate));
        setStatus(d.text, true);
        return endRun();
    }
    if (d.step != UpdateStep::Ask) {
        setStatus(d.text, d.red);
        return endRun();
    }
    setStatus(Update_Text_Done, false);
    // The run ends before the question appears, so closing the window while it is open finds
    // nothing to cancel and leaves the status alone.
    endRun();
    ask(path);
}

void QM_Update::ask(const QString &archivePath)
{
    auto *box = new QMessageBox(QMessageBox::Question, mainwin::variant().Sys_Title,
                                QM_ProPlay_Lang_Text(Update_Text_Question), QMessageBox::Yes | QMessageBox::No,
                                this);
    // Enter on the untouched question declines.
    box->setDefaultButton(QMessageBox::No);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    question_ = box;
    connect(box, &QMessageBox::finished, this, [this, box, archivePath](int) {
        // Only a click on Yes counts as consent; closing the box in another way is taken as No.
        answered(box->clickedButton() == box->button(QMessageBox::Yes), archivePath);
    });
    box->open();
}

void QM_Update::answered(bool yes, const QString &archivePath)
{
    if (!yes) {
        setStatus(Update_Text_Declined, false); // nothing is opened
        return;
    }
    // Logged before Update_Answer, which may end the program.
    if (const auto &log = updateHooks().log)
        log(QM_ProPlay_Lang_Text(Update_Text_Opened) + u' ' + archivePath);
    // The update text and its signature have served their purpose. They go before Update_Answer
    // for the same reason; the archive stays, as the desktop is about to open it.
    const QString text = Update_FinalPath(tempDir(), Update_TextName());
    QFile::remove(text);
    QFile::remove(text + QStringLiteral(".minisig"));
    // Ending the program may destroy this window inside Update_Answer, so members are touched
    // afterwards only if the guard still holds. A status other than 0 brings the window back with
    // the failure.
    QPointer<QM_Update> self(this);
    hide();
    if (const int t = Update_Answer(true, archivePath)) {
        if (self) {
            show();
            setStatus(t, true);
        }
        return;
    }
    if (self)
        close();
}

// Reached from the button, from a second toolbar click and from closing the window; harmless when
// idle. During a download it leaves endRun() to the follow-up, which receives the aborted result.
void QM_Update::Cancel()
{
    if (Update_Busy == 0)
        return;
    if (fetch_->busy()) {
        fetch_->cancel(); // its continuation reports the cancel; the part is deleted
        return;
    }
    // No download is running, so no finished signal will close the run; it is closed here.
    next_ = nullptr;
    setStatus(Update_Text_Aborted, true);
    endRun();
}

void QM_Update::endRun()
{
    Update_Busy = 0;
    cancel_->setEnabled(false);
}

void QM_Update::closeEvent(QCloseEvent *e)
{
    // Must come before the base class: accepting the close leads to the window's deletion.
    Cancel();
    QDialog::closeEvent(e);
}

// ------------------------------------------------------------ QM_UpdateDemo

QM_UpdateDemo::QM_UpdateDemo(QWidget *parent) : QDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    StatusBarList_Info();
    // 3100 by 2200 twips round to 207 by 147 pixels.
    const int w = qRound(3100.0 / kTwips), h = qRound(2200.0 / kTwips);
    setFixedSize(w, h);
    page_ = makePage(this);
    // The page's top-left 15 pixels lie outside the window.
    page_->setGeometry(-15, -15, w + 15, h + 15);
    int screenH = 768;
    if (const QScreen *sc = QGuiApplication::primaryScreen())
        screenH = sc->geometry().height();
    // Left edge, 55 pixels above the bottom of the screen: at a height of 1080 the top is 1080 -
    // 147 - 55 = 878.
    move(0, screenH - h - 55);
    QTimer::singleShot(1, this, [this] {
        UpdateWinState &st = updateWin();
        // The page number lives in the shared state, not in the window, so the next window
        // continues the series instead of drawing again.
        st.Demo_PageNo = int16_t(Update_DemoNext(st.Demo_PageNo, QRandomGenerator::global()->generateDouble()));
        const QUrl site = Update_ReadSettings(fileBytes(settingsFile(), 1024 * 1024), lang().Sys_LangKey).site;
        if (site.isEmpty())
            return go(QUrl(), true);
        go(siteUrl(site, QStringLiteral("/update/qmplay_say%1.htm").arg(st.Demo_PageNo)), false);
    });
}

void QM_UpdateDemo::StatusBarList_Info()
{
    setWindowTitle(QM_ProPlay_Lang_Text(1780));
}

// The fallback flag limits this to two loads: if the local page fails too, nothing more is tried.
// The guard covers a load that ends after the window was closed.
void QM_UpdateDemo::go(const QUrl &url, bool fallback)
{
    QPointer<QM_UpdateDemo> self(this);
    const QUrl target
        = fallback ? QUrl::fromLocalFile(path::appPath() + QStringLiteral("demo/qmplay_say1.htm")) : url;
    shown_ = target;
    goPage(page_, target, [self, fallback](bool ok) {
        // A remote page that does not load gives way to the local one, once.
        if (self && !ok && !fallback)
            self->go(QUrl(), true);
    });
}

// ---------------------------------------------------------------- openers

void IDD_QM_Update_Show(bool modal)
{
    if (mainwin::variant().Sys_VariantFlags[6] == 1)
        return;
    UpdateWinState &st = updateWin();
    // An open window is brought forward and keeps the modality it was created with. The pointer
    // has to turn null when a closed window deletes itself, or no new one would be made.
    if (!st.window) {
        st.window = new QM_Update(st.parent);
        st.window->setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
    }
    st.window->show();
    st.window->raise();
    st.window->activateWindow();
}

void QM_UpdateDemo_Show()
{
    // The variant is tested here, so the timer, menu and status openers can call this without a
    // test of their own.
    if (sys().Sys_Variant != 2)
        return;
    UpdateWinState &st = updateWin();
    if (!st.demo)
        st.demo = new QM_UpdateDemo(st.parent);
    st.demo->show();
    st.demo->raise();
}

} // namespace qm::admin
