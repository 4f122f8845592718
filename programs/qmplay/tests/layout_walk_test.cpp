// Every item editor and dialog of the editor at the size it opens with, in
// each of the three languages, with the program's modules installed as it
// installs them: no control lies outside its window (or outside the frame
// that holds it), no tool bar hides buttons in its overflow, and no caption
// is wider than its control (a label, a check box, a button, a frame title,
// a tab). Each item editor is opened by the canvas for an item of each kind
// it edits, and each of its tabs is looked at.
#include "editor/frame/itemframe.h"
#include "editor/media/aviedit.h"
#include "editor/media/aviedit_ui.h"
#include "editor/table/odbcdialog.h"
#include "editor/templates/gallery.h"
#include "editor/text/colorpick.h"
#include "editor/tree/apply.h"
#include "editor/tree/modetime.h"
#include "editor/tree/optmode_install.h"
#include "layout/layoutmodel.h"
#include "mainwin/canvasview.h"
#include "programs/qmplay/tests/inprocess.h"
#include "screens/itemchooser.h"
#include "services/lang.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <set>

using namespace qm;

namespace {

// The windows whose captions another change mends (the property dialog and
// the trees): their faults are listed, not failed.
const std::set<QString> MendedElsewhere{QStringLiteral("QM_Opt_Mode"), QStringLiteral("QM_Opt_Tools")};

// Controls placed out of view on purpose: the grids' key box, which takes
// the keys for the grid while the grid is used.
const std::set<QString> KeptOutOfView{QStringLiteral("TextPicMove")};

// The languages of the language menu: English, Simplified and Traditional Chinese.
const int16_t Languages[] = {1, 2, 3};

// Every kind the canvas opens an editor for.
const char *const Kinds[] = {"01", "02", "03", "04", "05", "06", "07", "08", "09",
                             "10", "12", "13", "14", "15", "16", "17", "18", "19"};

QString plain(QString s)
{
    s.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    s.remove(u'&');
    s.replace(u'\x01', u'&');
    return s;
}

int textWidth(const QFontMetrics &fm, const QString &text)
{
    int w = 0;
    for (const QString &line : text.split(u'\n'))
        w = std::max(w, fm.horizontalAdvance(line));
    return w;
}

// A control the walk checks as a whole (its own parts are its business).
bool isControl(const QWidget *w)
{
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLabel *>(w) ||
           qobject_cast<const QComboBox *>(w) || qobject_cast<const QLineEdit *>(w) ||
           qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QAbstractSlider *>(w) ||
           qobject_cast<const QAbstractScrollArea *>(w) || qobject_cast<const QTabBar *>(w) ||
           (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")) &&
            w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty());
}

QString nameOf(const QWidget *w)
{
    QString n = w->objectName();
    if (n.isEmpty())
        n = QString::fromLatin1(w->metaObject()->className());
    if (auto *b = qobject_cast<const QAbstractButton *>(w); b && !b->text().isEmpty())
        n += QStringLiteral(" \"%1\"").arg(b->text());
    else if (auto *l = qobject_cast<const QLabel *>(w); l && !l->text().isEmpty())
        n += QStringLiteral(" \"%1\"").arg(l->text().left(40));
    return n;
}

// The faults of one window as it stands.
QStringList faults(QWidget *top)
{
    QStringList out;
    const QRect window = top->rect();
    const std::function<void(QWidget *, const QRect &)> walk = [&](QWidget *parent, const QRect &clip) {
        for (QWidget *w : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (w->isWindow() || !w->isVisibleTo(top) || w->width() <= 0 || w->height() <= 0 ||
                KeptOutOfView.count(w->objectName()) > 0)
                continue;
            const QRect r(w->mapTo(top, QPoint(0, 0)), w->size());
            if (w->objectName() == u"qt_toolbar_ext_button") {
                out << QStringLiteral("the tool bar %1 hides buttons in its overflow").arg(nameOf(parent));
                continue;
            }
            if (!isControl(w)) {
                // A holder: its children lie within what it shows of itself.
                const bool scrolls = qobject_cast<QAbstractScrollArea *>(parent) != nullptr;
                walk(w, scrolls ? clip : (clip & r));
                continue;
            }
            if (!clip.contains(r))
                out << QStringLiteral("%1 at %2,%3 %4x%5 lies outside %6,%7 %8x%9")
                           .arg(nameOf(w))
                           .arg(r.x())
                           .arg(r.y())
                           .arg(r.width())
                           .arg(r.height())
                           .arg(clip.x())
                           .arg(clip.y())
                           .arg(clip.width())
                           .arg(clip.height());
            const QFontMetrics fm = w->fontMetrics();
            int need = 0, have = 0;
            if (auto *l = qobject_cast<QLabel *>(w); l && !l->text().isEmpty()) {
                const QString caption = l->text();
                const QRect c = l->contentsRect();
                if (l->wordWrap()) {
                    need = l->heightForWidth(c.width());
                    have = c.height();
                } else if (Qt::mightBeRichText(caption)) {
                    QTextDocument d;
                    d.setDefaultFont(l->font());
                    d.setDocumentMargin(0);
                    d.setHtml(caption);
                    need = int(std::ceil(d.idealWidth()));
                    have = c.width();
                } else {
                    need = textWidth(fm, l->textFormat() == Qt::PlainText ? caption : plain(caption));
                    have = c.width();
                }
            } else if (auto *b = qobject_cast<QCheckBox *>(w); b && !b->text().isEmpty()) {
                need = b->sizeHint().width();
                have = b->width();
            } else if (auto *b = qobject_cast<QRadioButton *>(w); b && !b->text().isEmpty()) {
                need = b->sizeHint().width();
                have = b->width();
            } else if (auto *b = qobject_cast<QPushButton *>(w); b && !b->text().isEmpty()) {
                need = textWidth(fm, plain(b->text())) + 8 +
                       (b->icon().isNull() ? 0 : b->iconSize().width() + 4);
                have = b->width();
            } else if (auto *b = qobject_cast<QToolButton *>(w);
                       b && !b->text().isEmpty() && b->arrowType() == Qt::NoArrow &&
                       (b->icon().isNull() || b->toolButtonStyle() != Qt::ToolButtonIconOnly)) {
                need = textWidth(fm, plain(b->text())) + 6 +
                       (b->icon().isNull() || b->toolButtonStyle() == Qt::ToolButtonTextOnly
                            ? 0
                            : b->iconSize().width() + 4);
                have = b->width();
            } else if (auto *bar = qobject_cast<QTabBar *>(w)) {
                for (int i = 0; i < bar->count(); ++i) {
                    const int tab = textWidth(bar->fontMetrics(), plain(bar->tabText(i))) + 8;
                    if (bar->isTabVisible(i) && bar->tabRect(i).width() < tab)
                        out << QStringLiteral("the tab \"%1\" of %2 is cut (%3 of %4 pixels)")
                                   .arg(bar->tabText(i), nameOf(bar->parentWidget()))
                                   .arg(bar->tabRect(i).width())
                                   .arg(tab);
                }
            }
            if (need > have)
                out << QStringLiteral("the caption of %1 is cut (%2 of %3 pixels)")
                           .arg(nameOf(w))
                           .arg(have)
                           .arg(need);
        }
        // Frame titles: the frame is a holder, its title a caption.
        for (QGroupBox *g : parent->findChildren<QGroupBox *>(Qt::FindDirectChildrenOnly))
            if (g->isVisibleTo(top) && !g->title().isEmpty()) {
                const int need = textWidth(g->fontMetrics(), plain(g->title())) + 12;
                if (need > g->width())
                    out << QStringLiteral("the title of %1 \"%2\" is cut (%3 of %4 pixels)")
                               .arg(g->objectName(), g->title())
                               .arg(g->width())
                               .arg(need);
            }
    };
    walk(top, window);
    return out;
}

// QM_WALK_SHOTS names a folder for a picture of each window walked.
void keepShot(QWidget *w, QString name)
{
    const QString shots = qEnvironmentVariable("QM_WALK_SHOTS");
    if (shots.isEmpty())
        return;
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
    w->grab().save(shots + u'/' + name + QStringLiteral(".png"));
}

// A window and each of the tabs of its tab panels in turn.
QStringList faultsWithTabs(QWidget *top, const QString &what)
{
    keepShot(top, what);
    QStringList out = faults(top);
    for (QTabWidget *tabs : top->findChildren<QTabWidget *>()) {
        if (!tabs->isVisibleTo(top))
            continue;
        const int was = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (i == was || !tabs->isTabVisible(i))
                continue;
            tabs->setCurrentIndex(i);
            test::settle();
            keepShot(top, what + QStringLiteral(" tab %1").arg(i));
            for (const QString &f : faults(top))
                out << QStringLiteral("tab %1: ").arg(i) + f;
        }
        tabs->setCurrentIndex(was);
        test::settle();
    }
    out.removeDuplicates();
    return out;
}

class LayoutWalk : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString folder;
    std::unique_ptr<QM__MDI> mdi;
    QStringList boxes;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + u'/';
        ASSERT_TRUE(test::editorProgramFolder(folder));
        msgBox().show = [this](const QString &text, const QString &title, int32_t) {
            boxes << title + u'|' + text;
        };
        mdi = test::editorWindow(folder);
        mainwin::fileHooks().Ask = [](const mainwin::Question &) { return mainwin::Answer::Yes; };
        mainwin::fileHooks().Dialog = [](const mainwin::FileDialog &) -> std::optional<QString> {
            return std::nullopt;
        };
        mainwin::fileHooks().Message = [this](const QString &text, const QString &title, int32_t) {
            boxes << title + u'|' + text;
        };
        ASSERT_TRUE(test::editorStarted(*mdi));
        test::settle();
        QAction *newDoc = mdi->menus().entry(QStringLiteral("I_FILE"), 0);
        ASSERT_NE(newDoc, nullptr);
        newDoc->trigger();
        test::settle();
    }
    void TearDown() override
    {
        mdi.reset();
        test::settle();
    }

    // The canvas opens the editor of an item of `kind` in window 1 of page 1.
    QWidget *openKind(const QString &kind)
    {
        LayoutState &st = layout();
        st.Cur_Page = 1;
        st.Cur_Win = 0;
        st.Cur_File = 0;
        st.Win_FileCount(0, 1, 1) = 1;
        PageRecord &rec = st.Page_Rec(1, 1);
        blankItem(rec, itemSlot(0, 0), st);
        setColumns(rec.FileInfo(itemSlot(0, 0)), 1, 11, kind + QStringLiteral("000000001"));
        mainwin::Form_Play_LIST_UpDn();
        mainwin::Form_Play_Win_Opt_Tools(1);
        test::settle();
        return editor::ItemFrame_Window(screens::ItemEditor_Opening(kind), false);
    }

    // The window shown, walked, and its faults kept under its name.
    void look(QWidget *w, const QString &what, QStringList &all, QStringList &elsewhere)
    {
        ASSERT_NE(w, nullptr) << what.toStdString();
        if (!w->isVisible())
            w->show();
        test::settle();
        const bool other = MendedElsewhere.count(w->objectName()) > 0;
        for (const QString &f : faultsWithTabs(w, what))
            (other ? elsewhere : all)
                << what + QStringLiteral(" (") + w->objectName() + QStringLiteral("): ") + f;
    }

    // The window shown with that name (a top-level window or a child window
    // of the workspace), or null.
    static QWidget *shown(const QString &name)
    {
        for (QWidget *w : QApplication::allWidgets())
            if (w->isVisible() && w->objectName() == name)
                return w;
        return nullptr;
    }
};

TEST_F(LayoutWalk, EveryEditorAndDialogShowsEachControlWhole)
{
    QStringList all, elsewhere;
    for (int16_t language : Languages) {
        QM_ProPlay_Lang_Set(language);
        test::settle();
        const QString in = QStringLiteral("language %1, ").arg(language);
        for (const char *k : Kinds) {
            const QString kind = QString::fromLatin1(k);
            look(openKind(kind), in + QStringLiteral("kind ") + kind, all, elsewhere);
        }
        // The media editor widened (on a background area) with its timing frame.
        if (auto *avi = qobject_cast<editor::media::QM_Opt_ToolsAvi *>(openKind(QStringLiteral("07")))) {
            editor::media::AviView &v = editor::media::aviEdit().view;
            v.widthTwips = editor::media::Avi_WideTwips;
            v.timingOn = true;
            avi->View_Show();
            look(avi, in + QStringLiteral("kind 07 wide with its timing"), all, elsewhere);
            v.widthTwips = editor::media::Avi_NarrowTwips;
            v.timingOn = false;
            avi->View_Show();
        }
        mainwin::Form_Play_Win_Opt_Tools(0);
        test::settle();

        // The dialogs of the editor's menus and of its item editors.
        editor::Opt_Mode_Show();
        look(shown(QStringLiteral("QM_Opt_Mode")), in + QStringLiteral("property dialog"), all, elsewhere);
        if (QWidget *w = shown(QStringLiteral("QM_Opt_Mode")))
            w->hide();
        editor::IDD_QM_Apply();
        look(shown(QStringLiteral("QM_Opt_Apply")), in + QStringLiteral("apply dialog"), all, elsewhere);
        editor::Apply_Close();
        editor::IDD_ModeTime(0);
        look(shown(QStringLiteral("QM_Opt_ModeTime")), in + QStringLiteral("page timing dialog"), all,
             elsewhere);
        editor::ModeTime_Close();
        // The gallery's command opens it, or closes it when it is open.
        editor::templates::IDD_ModePage(0);
        if (!shown(QStringLiteral("QM_Opt_ModePage")))
            editor::templates::IDD_ModePage(0);
        look(shown(QStringLiteral("QM_Opt_ModePage")), in + QStringLiteral("template gallery"), all,
             elsewhere);
        editor::templates::IDD_ModePage(0);
        {
            editor::table::OdbcDialog odbc(editor::table::Odbc_List(), QString(), mdi.get());
            odbc.show();
            look(&odbc, in + QStringLiteral("ODBC source dialog"), all, elsewhere);
        }
        // The colour picker is modal: it is walked and closed from inside.
        QTimer::singleShot(0, [&] {
            QWidget *m = QApplication::activeModalWidget();
            if (!m) {
                all << in + QStringLiteral("colour picker: it did not open");
                return;
            }
            look(m, in + QStringLiteral("colour picker"), all, elsewhere);
            if (auto *d = qobject_cast<QDialog *>(m))
                d->reject();
            else
                m->close();
        });
        int32_t value = 0xFF, mode = 0, show = 0, check = 0;
        editor::color::QM_Edit_Color_Pick(value, mode, show, check, 0);
        test::settle();
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible() && top != mdi.get() && !qobject_cast<QMenu *>(top) &&
                top->objectName() != u"QM_Opt_Tools")
                top->hide();
    }
    for (const QString &f : elsewhere)
        std::printf("mended elsewhere: %s\n", qPrintable(f));
    EXPECT_TRUE(all.isEmpty()) << all.size() << " faults:\n" << all.join(u'\n').toStdString();
}

} // namespace
