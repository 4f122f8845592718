/*
 * Creates, finds and disposes of the play-out windows and the hidden work window, and gives the
 * helpers around them: place texts, main values and the error trap. The accessors share one
 * ScreensState taken from the program context. Windows are held through QPointer, so one destroyed
 * elsewhere reads as null and is made again on its next use.
 */
#include "screens/screens.h"

#include "layout/layoutmodel.h"
#include "platform/context.h"
#include "screens/playwindow.h"
#include "screens/workwindow.h"
#include "services/lang.h"

#include <QApplication>
#include <QMessageBox>

#include <algorithm>
#include <exception>

namespace qm::screens {

namespace {

// A plain QCoreApplication also fails the cast, since widgets need a QApplication; so does a
// missing instance.
bool haveWidgets()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

} // namespace

ScreensState::~ScreensState()
{
    // Without the application the process is ending: nothing left to delete safely.
    if (!QCoreApplication::instance())
        return;
    // Deleting through an empty QPointer does nothing, so slots whose window was never created
    // need no test.
    for (QPointer<Form_Playing> &w : Screen_FormPlaying)
        delete w.data();
    delete workWindow.data();
}

ScreensState &screens()
{
    return ctx().get<ScreensState>();
}

Form_Playing *Screen_FormPlaying_Find(int16_t s)
{
    const ScreensState &st = screens();
    if (s < 0 || size_t(s) >= st.Screen_FormPlaying.size())
        return nullptr;
    return st.Screen_FormPlaying[size_t(s)].data();
}

Form_Playing *Screen_FormPlaying(int16_t s)
{
    if (s < 0 || s > Max_Screen || !haveWidgets())
        return nullptr;
    if (Form_Playing *w = Screen_FormPlaying_Find(s))
        return w;
    auto *w = new Form_Playing(s); // its load may show a box: look the table up afresh
    ScreensState &st = screens();
    // The table only grows here: index 3 on an empty table gives four slots, 0 to 2 still null.
    if (size_t(s) >= st.Screen_FormPlaying.size())
        st.Screen_FormPlaying.resize(size_t(s) + 1);
    // The reference is taken after the resize, which may move the slots.
    QPointer<Form_Playing> &slot = st.Screen_FormPlaying[size_t(s)];
    if (slot) { // made meanwhile by a handler under that box
        delete w;
        return slot.data();
    }
    slot = w;
    return w;
}

void Screen_FormPlaying_Redim(int16_t n)
{
    // A negative n counts as 0, so slot 0 stays in the table.
    const size_t size = size_t(std::clamp<int16_t>(n, 0, Max_Screen)) + 1;
    std::vector<QPointer<Form_Playing>> &table = screens().Screen_FormPlaying;
    // Copied out before the resize, which destroys the slots and with them the only pointers to
    // these windows here.
    std::vector<QPointer<Form_Playing>> dropped;
    if (table.size() > size)
        dropped.assign(table.begin() + std::ptrdiff_t(size), table.end());
    table.resize(size);
    // Later, not at once: the caller may run under an event of such a window.
    for (QPointer<Form_Playing> &w : dropped) {
        if (w) {
            w->hide();
            w->deleteLater();
        }
    }
}

int16_t Playing_ScreenOf(const QWidget *window, int16_t n)
{
    const ScreensState &st = screens();
    if (n < 0)
        return 1;
    const size_t last = std::min(st.Screen_FormPlaying.size(), size_t(n) + 1);
    for (size_t k = 0; k < last; ++k) {
        // Without the test for null, a null window would match the first empty slot.
        if (window && st.Screen_FormPlaying[k].data() == window)
            return int16_t(k);
    }
    return 1;
}

PlayingMain Playing_MainValues()
{
    if (const auto &values = screens().Main_Values)
        return values();
    return PlayingMain{};
}

namespace {

// Six columns of a place value: zero-padded digits, a negative value as
// "-" and five digits.
QString placeColumns(int v)
{
    // -42 gives "-00042" and -123456 gives "-99999"; negating in 64 bits keeps the lowest int from
    // overflowing.
    if (v < 0)
        return u'-' + QString::number(std::min<qint64>(-qint64(v), 99999)).rightJustified(5, u'0');
    return QString::number(std::min(v, 999999)).rightJustified(6, u'0');
}

} // namespace

void ScreenInfo_PutPlace(QString &info, const QRect &place)
{
    fillTo(info, 24);
    setColumns(info, 1, 6, placeColumns(place.x()));
    setColumns(info, 7, 6, placeColumns(place.y()));
    setColumns(info, 13, 6, placeColumns(place.width()));
    setColumns(info, 19, 6, placeColumns(place.height()));
}

QString Form_Draw_Text(int16_t screen, const QRect &place)
{
    return QStringLiteral("(%1) X=%2 Y=%3 W=%4 H=%5")
        .arg(screen)
        .arg(place.x())
        .arg(place.y())
        .arg(place.width())
        .arg(place.height());
}

Form_Play_Use *workWindow()
{
    if (!haveWidgets())
        return nullptr;
    ScreensState &st = screens();
    if (!st.workWindow) {
        // Stored before the install step, so a call of workWindow() from within that step finds
        // this window and makes no second one.
        st.workWindow = new Form_Play_Use();
        st.workWindow->MsgBox_Install();
    }
    return st.workWindow.data();
}

void Screens_PlainWarning(QWidget *owner, const QString &text)
{
    const QString title = QM_ProPlay_Lang_Text(1);
    // Called through a copy, which stays valid if the hook is replaced while the warning shows.
    if (auto warn = screens().plainWarning) {
        warn(text, title);
        return;
    }
    if (!haveWidgets())
        return;
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, owner);
    // Error text may hold angle brackets; as plain text it is shown literally and not taken as
    // markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void Screens_Trap(QWidget *owner, const std::function<void()> &body)
{
    QString text;
    try {
        body();
        return;
    } catch (const std::exception &e) {
        text = QString::fromLocal8Bit(e.what());
    } catch (...) {
        text.clear(); // no description
    }
    // The box runs after the catch block has ended, and an error of the warning itself is dropped,
    // so no exception leaves the trap into Qt's event handling.
    try {
        Screens_PlainWarning(owner, text);
    } catch (...) {
    }
}

} // namespace qm::screens
