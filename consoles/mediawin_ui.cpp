/*
 * Shows the media player's window and turns its menu, timer and resize events into calls on the
 * play list it owns. A menu entry goes through MediaWin_Menu to the list, which draws into the
 * black central area and reports each change back through its changed callback, so that the
 * failure note follows. A 100 ms timer polls the list to move on to the next file. Closing first
 * ends the media and then deletes the window, but not before a file still being opened has let go
 * of the list.
 */
#include "consoles/mediawin_ui.h"

#include "mainwin/filecmds.h"
#include "mainwin/variant.h"
#include "services/lang.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

#include <exception>

namespace qm::consoles {

namespace {

QString text(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

// The window's own icon: a film frame with a play mark, drawn here.
QIcon mediaIcon()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x20, 0x40, 0x80));
    p.drawRoundedRect(QRectF(1, 4, 30, 24), 4, 4);
    p.setBrush(Qt::white);
    // Four holes along each edge, 7 apart: x is 4, 11, 18 and 25, so the last ends at 29, inside
    // the frame's right edge at 31.
    for (int i = 0; i < 4; ++i) {
        p.drawRect(QRectF(4 + i * 7, 6, 4, 3));
        p.drawRect(QRectF(4 + i * 7, 23, 4, 3));
    }
    QPainterPath play;
    play.moveTo(12, 11);
    play.lineTo(22, 16);
    play.lineTo(12, 21);
    play.closeSubpath();
    p.setBrush(QColor(0xF0, 0xC0, 0x30));
    p.drawPath(play);
    return QIcon(pm);
}

void trapped(const std::exception &e)
{
    MediaWin_Error(QString::fromLocal8Bit(e.what()));
}

} // namespace

QM_Look_VCD::QM_Look_VCD(QWidget *parent) : QMainWindow(parent, Qt::Window)
{
    setObjectName(QStringLiteral("QM_Look_VCD"));
    setWindowIcon(mediaIcon());
    resize(377, 339);

    area_ = new QWidget(this);
    area_->setObjectName(QStringLiteral("MediaPlayerVcd"));
    area_->setAutoFillBackground(true);
    QPalette pal = area_->palette();
    pal.setColor(QPalette::Window, Qt::black);
    area_->setPalette(pal);
    // The area's own resize events arrive here, so the picture follows the area's final size
    // rather than the window's.
    area_->installEventFilter(this);
    setCentralWidget(area_);
    note_ = new QLabel(area_);
    note_->setObjectName(QStringLiteral("MediaPlayerVcd_Note"));
    note_->setWordWrap(true);
    note_->setAlignment(Qt::AlignCenter);
    note_->setStyleSheet(QStringLiteral("color: white"));
    note_->hide();

    menu_ = menuBar()->addMenu(QString());
    menu_->setObjectName(QStringLiteral("CM_FILE"));
    // The loop number is the entry number MediaWin_Menu expects; 2 is the separator, which gets no
    // handler and no text.
    for (int i = 0; i < 4; ++i) {
        QAction *a = menu_->addAction(QString());
        a->setObjectName(QStringLiteral("IDD_LIST_%1").arg(i));
        if (i == 2)
            a->setSeparator(true);
        else
            connect(a, &QAction::triggered, this, [this, i] { IDD_LIST_Click(int16_t(i)); });
        entries_.at(size_t(i)) = a;
    }

    list_.setVideoWindow(area_, area_->rect());
    list_.changed = [this] { showFailures(); };
    poll_.setInterval(100);
    connect(&poll_, &QTimer::timeout, this, [this] { list_.Poll(); });
    poll_.start();

    try {
        StatusBarList_Info();
    } catch (const std::exception &e) {
        trapped(e);
    }
    QM_ProPlay_Window_Register(
        this, QStringLiteral("QM_Look_VCD"), [this] { StatusBarList_Info(); }, [this] { LIST_UpDn(); });
}

QM_Look_VCD::~QM_Look_VCD()
{
    QM_ProPlay_Window_Unregister(this);
    poll_.stop();
    // Close calls changed, which would update the note of a window already being destroyed.
    list_.changed = nullptr;
    list_.Close();
}

void QM_Look_VCD::StatusBarList_Info()
{
    try {
        setWindowTitle(mainwin::variant().Sys_Title + text(629));
        menu_->setTitle(text(630));
        entries_[0]->setText(text(631));
        entries_[1]->setText(text(632));
        entries_[3]->setText(text(633));
    } catch (const std::exception &e) {
        trapped(e);
    }
}

void QM_Look_VCD::IDD_LIST_Click(int16_t entry)
{
    // After closing has begun, an entry could start new media in a window about to be deleted.
    if (unloading_)
        return;
    try {
        if (MediaWin_Menu(list_, entry) == MediaWinAfter::Unload)
            close();
    } catch (const std::exception &e) {
        trapped(e);
    }
}

void QM_Look_VCD::Form_Resize()
{
    const QRect inner = area_->rect();
    list_.setVideoPlace(inner);
    note_->setGeometry(inner.adjusted(8, 8, -8, -8));
}

// The list drops its player before calling changed when every file failed, so the note appears
// then. If the first of two files fails and the second plays, the text is set but stays hidden;
// closing the media then shows it, since Close keeps the failures.
void QM_Look_VCD::showFailures()
{
    const QStringList &failed = list_.failures();
    note_->setText(failed.isEmpty() ? QString() : text(31600) + u'\n' + failed.join(u'\n'));
    // Shown only while no picture covers it.
    note_->setVisible(!failed.isEmpty() && !list_.player());
    note_->raise();
}

// The shared pointer is cleared first, so that MediaWin_Open makes a new window while this one
// waits to go.
void QM_Look_VCD::unload()
{
    if (mediaWin().window == this)
        mediaWin().window = nullptr;
    // A player still waiting for its file holds the list: the window goes
    // once the wait is over.
    if (list_.opening()) {
        // Deleting now would destroy the list while its advance is still running; try again in 50
        // ms.
        QTimer::singleShot(50, this, [this] { unload(); });
        return;
    }
    list_.Close();
    deleteLater();
}

void QM_Look_VCD::closeEvent(QCloseEvent *e)
{
    e->accept();
    if (unloading_)
        return;
    // Set before the media ends, so a further close event is accepted without a second unload.
    unloading_ = true;
    poll_.stop();
    list_.Close();
    unload();
}

void QM_Look_VCD::mousePressEvent(QMouseEvent *e)
{
    // The window's own surface, outside the player, moves the window.
    if (area_->geometry().contains(e->position().toPoint())) {
        e->ignore();
        return;
    }
    if (QWindow *w = windowHandle())
        w->startSystemMove();
    e->accept();
}

bool QM_Look_VCD::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == area_ && e->type() == QEvent::Resize)
        Form_Resize();
    return QMainWindow::eventFilter(watched, e);
}

QM_Look_VCD *MediaWin_Open(QWidget *parent)
{
    MediaWinState &st = mediaWin();
    try {
        if (!st.window)
            st.window = new QM_Look_VCD(parent);
        st.window->show();
        if (st.window->isMinimized())
            st.window->showNormal();
        st.window->raise();
        st.window->activateWindow();
    } catch (const std::exception &e) {
        trapped(e);
    }
    return st.window;
}

std::optional<QStringList> MediaWin_FileDialog(const MediaOpenAsk &ask)
{
    QWidget *owner =
        mediaWin().window ? static_cast<QWidget *>(mediaWin().window.data()) : QApplication::activeWindow();
    QFileDialog dialog(owner, ask.title, QString(), mainwin::File_FilterToQt(ask.filter));
    dialog.setObjectName(QStringLiteral("QM_Look_VCD_Open"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Cancelling yields no list, and MediaWin_Menu then leaves the current media playing.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedFiles();
}

} // namespace qm::consoles
