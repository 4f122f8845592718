#include "editor/table/tablewin_ui.h"

#include "editor/table/dbsourcepage.h"
#include "editor/table/formatbars.h"
#include "editor/table/gridpanel.h"
#include "editor/table/proppage.h"
#include "editor/table/tablewin.h"
#include "editor/table/texts.h"
#include "editor/table/textsourcepage.h"
#include "services/globals.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>

namespace qm::editor::table {

namespace {

// Start sizes, twips.
constexpr int Table_StartWidth = 6500, Access_StartWidth = 6300, Start_Height = 5100;
constexpr int Tabs_Top = 54;

// A page of its own until the part that builds it lands.
QWidget *plainPage(int16_t tab, QWidget *parent)
{
    auto *p = new QWidget(parent);
    p->setObjectName(QStringLiteral("Page(%1)").arg(tab));
    return p;
}

} // namespace

QWidget *TablePage_Make(GridWin w, int16_t tab, QWidget *parent)
{
    if (tab == Tab_Props)
        return new PropPage(w, parent);
    if (w == GridWin::Table && tab == Tab_TextSource)
        return new TextSourcePage(parent);
    if ((w == GridWin::Table && tab == Tab_DbSource) || (w == GridWin::Access && tab == Tab_AccessSource))
        return new DbSourcePage(w, parent);
    QWidget *p = plainPage(tab, parent);
    if (tab != Tab_Grid)
        return p;
    // The grid page: the grid box with its bars and labels (the panel makes them all;
    // a second, unplaced label here lay over the grid's corner and took its clicks).
    auto *panel = new GridPanel(w, p);
    panel->setGeometry(6, 4, 400, 220);
    return p;
}

QWidget *TableBars_Make(GridWin w, QWidget *parent)
{
    return new FormatBars(w, parent);
}

TableEditorWindow::TableEditorWindow(GridWin w, QWidget *parent)
    : ItemFrame(w == GridWin::Table ? QStringLiteral("QM_Opt_ToolsTable")
                                    : QStringLiteral("QM_Opt_ToolsAccess"),
                parent),
      win_(w)
{
    // Sizable, with a maximise button and no minimise button.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMaximizeButtonHint);
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(9.75);
    setFont(f);
    bars_ = TableBars_Make(w, this);
    bars_->setGeometry(0, 0, 2000, Tabs_Top - 4);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("SSTabTable"));
    tabs_->move(w == GridWin::Table ? 4 : 2, Tabs_Top);
    const int16_t count = w == GridWin::Table ? 4 : 3;
    for (int16_t t = 0; t < count; ++t)
        tabs_->addTab(TablePage_Make(w, t, tabs_), QString());
    // The size of the cell under the pointer stands beside the tabs, clear
    // of the grid.
    if (auto *panel = tabs_->findChild<GridPanel *>()) {
        // In a holder with a little room on its right: the tab control sets
        // its corner a pixel past its own edge.
        auto *corner = new QWidget(tabs_);
        auto *row = new QHBoxLayout(corner);
        row->setContentsMargins(0, 0, 3, 0);
        QLabel *size = panel->labTable();
        row->addWidget(size);
        tabs_->setCornerWidget(corner, Qt::TopRightCorner);
        size->show();
    }
    const int width = (w == GridWin::Table ? Table_StartWidth : Access_StartWidth) / Twips_PerPixel;
    resize(width, Start_Height / Twips_PerPixel);
    // Narrower than the page label and the bars the layout cannot be made:
    // the window does not get that small (a box at each step of a drag would
    // stand in the way).
    setMinimumSize(120, 120);
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int tab) {
        if (selecting_)
            return;
        const int16_t stands = TableWin_TabClick(win_, int16_t(tab));
        if (stands != tab)
            Tab_Select(stands);
    });
}

void TableEditorWindow::Tab_Select(int16_t tab)
{
    if (tab < 0 || tab >= tabs_->count())
        return;
    const int16_t stands = TableWin_TabClick(win_, tab);
    selecting_ = true;
    tabs_->setCurrentIndex(stands);
    selecting_ = false;
}

namespace {

void putText(QObject *o, TextRole role, const QString &text)
{
    if (role == TextRole::ToolTip) {
        if (auto *wd = qobject_cast<QWidget *>(o))
            wd->setToolTip(text);
        else if (auto *a = qobject_cast<QAction *>(o)) {
            // A tool bar button shows its picture; its caption is its tip.
            a->setToolTip(text);
            a->setText(text);
        }
    } else if (auto *b = qobject_cast<QAbstractButton *>(o)) {
        b->setText(text);
    } else if (auto *l = qobject_cast<QLabel *>(o)) {
        l->setText(text);
    } else if (auto *g = qobject_cast<QGroupBox *>(o)) {
        g->setTitle(text);
    } else if (auto *a = qobject_cast<QAction *>(o)) {
        a->setText(text);
    }
}

} // namespace

QList<QObject *> TableEditorWindow::controls(const ControlText &c) const
{
    QList<QObject *> found;
    const auto add = [&](QObject *o) {
        if (o && !found.contains(o))
            found << o;
    };
    // The pages' members that carry no name of their own.
    if (auto *props = findChild<PropPage *>()) {
        const size_t i = size_t(std::max<int16_t>(c.index, 0));
        // LabelNum 4 and 5 are the database tab's labels.
        if (c.control == u"LabelNum" && i < 4 && i < props->LabelNum.size())
            add(props->LabelNum[i]);
        if (c.control == u"FrameTable" && i < props->FrameTable.size())
            add(props->FrameTable[i]);
    }
    if (auto *bars = findChild<FormatBars *>()) {
        if (c.control == u"Label1" && c.index == 1)
            add(bars->Label1_1);
        if (c.control == u"ToolbarOpt" && c.button > 0)
            add(bars->optButton(c.button));
        if (c.control == u"ToolbarNext" && c.button > 0)
            add(bars->nextButton(c.button));
    }
    // Everything else by its name: "Name(1)", "Name_1" or "Name1"; a tool
    // bar's button as the bar's action (its "button" property or "Bar_5").
    QStringList names;
    if (c.button > 0) {
        names << QStringLiteral("%1_%2").arg(c.control).arg(c.button)
              << QStringLiteral("%1%2").arg(c.control).arg(c.button);
        for (QObject *o : findChildren<QObject *>(c.control))
            if (auto *bar = qobject_cast<QWidget *>(o))
                for (QAction *a : bar->actions())
                    if (a->property("button").toInt() == c.button)
                        add(a);
    } else if (c.index < 0) {
        names << c.control;
    } else {
        names << Control_Name(c.control, c.index) << QStringLiteral("%1_%2").arg(c.control).arg(c.index)
              << QStringLiteral("%1%2").arg(c.control).arg(c.index);
    }
    for (const QString &n : names)
        for (QObject *o : findChildren<QObject *>(n))
            add(o);
    return found;
}

void TableEditorWindow::Texts_Show()
{
    const EditorTexts t = table::StatusBarList_Info(win_);
    // The table editor's load then names a table text.
    setWindowTitle(t.caption);
    frameView(win_).caption = t.caption;
    for (const ControlText &c : t.items) {
        if (c.control == u"SSTabTable") {
            if (c.index >= 0 && c.index < tabs_->count())
                tabs_->setTabText(c.index, c.text);
            continue;
        }
        for (QObject *o : controls(c))
            putText(o, c.role, c.text);
    }
    // The lists, each emptied first by its own page (their handlers stay quiet).
    if (auto *bars = findChild<FormatBars *>())
        bars->fillSizes();
    if (auto *text = findChild<TextSourcePage *>())
        text->setTexts();
    for (DbSourcePage *db : findChildren<DbSourcePage *>())
        db->setTexts();
    if (!t.fontName.isEmpty())
        for (const QString &n : t.fontControls)
            for (QWidget *wd : findChildren<QWidget *>(n)) {
                QFont f = wd->font();
                f.setFamily(t.fontName);
                wd->setFont(f);
            }
    Room_Keep();
}

void TableEditorWindow::Room_Keep()
{
    // The window is never smaller than its bars and its pages need with
    // their captions whole (in the language shown): the start size grows
    // where they need more, and so does the smallest size a drag leaves.
    // The tab control is the window's width less 7 and its height less 89
    // (the resize arithmetic).
    const QSize pages = tabs_->minimumSizeHint();
    const int w = std::max({120, pages.width() + 7, bars_->minimumSizeHint().width()});
    const int h = std::max(120, pages.height() + tabs_->y() + 35);
    setMinimumSize(w, h);
    if (width() < w || height() < h)
        resize(std::max(width(), w), std::max(height(), h));
}

void TableEditorWindow::Lists_Fill()
{
    if (auto *bars = findChild<FormatBars *>())
        bars->fillFonts(QFontDatabase::families());
    TableWin_FormLoad(win_);
    selecting_ = true;
    tabs_->setCurrentIndex(Tab_Grid);
    selecting_ = false;
}

void TableEditorWindow::Item_Show()
{
    TableWin_LIST_UpDn(win_);
    View_Show();
}

void TableEditorWindow::View_Show()
{
    const FrameView &v = frameView(win_);
    if (win_ == GridWin::Table && !v.caption.isEmpty())
        setWindowTitle(v.caption);
    // Hiding the shown tab moves the control to another: not a click.
    selecting_ = true;
    for (int t = 0; t < tabs_->count(); ++t)
        tabs_->setTabVisible(t, v.tabVisible.at(size_t(t)));
    if (v.tab >= 0 && v.tab < tabs_->count())
        tabs_->setCurrentIndex(v.tab);
    selecting_ = false;
    if (auto *panel = findChild<GridPanel *>())
        panel->refresh();
    if (auto *s = control<QScrollBar>(QStringLiteral("VScrollRow")); s && win_ == GridWin::Table)
        s->setPageStep(v.rowPageSize);
    Buttons_Show();
    if (auto *box = control<QWidget>(QStringLiteral("PicTable")))
        box->update();
}

void TableEditorWindow::Buttons_Show()
{
    const FrameView &v = frameView(win_);
    auto *bars = findChild<FormatBars *>();
    if (!bars)
        return;
    if (QAction *a = bars->optButton(11); a && !v.pictureTip.isEmpty())
        a->setToolTip(v.pictureTip);
    if (win_ != GridWin::Table)
        return;
    for (int b : {4, 5, 7, 8})
        if (QAction *a = bars->nextButton(b))
            a->setEnabled(b <= 5 ? v.rowButtons : v.colButtons);
}

void TableEditorWindow::Form_Resize()
{
    auto *panel = findChild<GridPanel *>();
    if (!panel)
        return;
    Editor_Trap([&] {
        ResizeIn in;
        in.outerWidth = frameGeometry().width();
        in.outerHeight = frameGeometry().height();
        in.innerWidth = width();
        in.tabTop = tabs_->y();
        in.tabs = tabs_->geometry();
        in.picOuter = panel->geometry();
        in.picBorder = 0; // the grid page draws the box's edge inside it
        in.pageNoWidth = panel->labPageNo()->width();
        // What the tab row and the frame take of the tab control (its pages
        // are laid out only once it shows).
        in.pageSpare = tabs_->tabBar()->sizeHint().height() +
                       2 * tabs_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tabs_) +
                       panel->y() + 1;
        auto *name = control<QLineEdit>(QStringLiteral("TextWordFile"));
        if (name) {
            in.textWordFileLeft = name->mapTo(this, QPoint(0, 0)).x();
            in.textWordFileWidth = name->width();
        }
        // The places first (the page sizes its picture), then the grid drawn at the new size.
        const ResizeOut out = TableWin_Layout(win_, in);
        bars_->setGeometry(0, 0, width(), Tabs_Top - 4);
        tabs_->setGeometry(out.tabs);
        panel->setGeometry(out.picOuter);
        if (name && win_ == GridWin::Table)
            name->move(name->parentWidget()->mapFrom(this, QPoint(out.textWordFileLeft, 0)).x(), name->y());
        TableWin_Resize(win_, in);
        View_Show();
    });
}

void TableEditorWindow::resizeEvent(QResizeEvent *e)
{
    ItemFrame::resizeEvent(e);
    Form_Resize();
}

} // namespace qm::editor::table
