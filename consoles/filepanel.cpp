/*
 * Lists the matching documents of one folder and turns clicks and keys on that list into calls to
 * the owner's hooks. The model holds folder, pattern, names and choice, and reports a new list
 * through Changed; the widget answers that by refilling its views. In the other direction, the
 * widget passes row changes, double-clicks, Enter and Delete to the model, which calls Activate or
 * Delete with the chosen name. Sys_FilePath and Sys_FileName are shared with the main window, and
 * the open button recognises a newly opened document by a change in the latter.
 */
#include "consoles/filepanel.h"

#include "layout/layoutmodel.h"
#include "mainwin/filecmds.h"
#include "mainwin/startup.h"
#include "platform/context.h"
#include "platform/paths.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <exception>
#include <vector>

namespace qm::consoles {

FilePanelState &filePanel()
{
    return ctx().get<FilePanelState>();
}

namespace {

// The path error, in the panel owner's box or the main window's plain warning box.
void pathError(const FilePanelHooks &h, const QString &folder)
{
    const QString msg = QM_ProPlay_Lang_Text(31550) + QLatin1Char(' ') + folder;
    if (h.Error_Box) {
        h.Error_Box(msg);
        return;
    }
    if (auto m = mainwin::fileHooks().Message)
        m(msg, QM_ProPlay_Lang_Text(1), MB_Warning);
    else
        QM_ProPlay_MsgBox_Info(msg, MB_Warning, QM_ProPlay_Lang_Text(1));
}

void changed(const FilePanelHooks &h)
{
    if (h.Changed)
        h.Changed();
}

} // namespace

QString FilePanel_Folder(const QString &text)
{
    QString f = path::toNative(text.trimmed());
    // "/shows//" becomes "/shows". The length test keeps the root "/", and the drive test keeps
    // "c:/", which without its separator would no longer mean the root of the drive.
    while (f.size() > 1 && f.endsWith(QLatin1Char('/')) && !(f.size() == 3 && f[1] == QLatin1Char(':')))
        f.chop(1);
    return f;
}

QString FilePanel_FolderOf(const QString &p)
{
    const qsizetype i = path::lastSeparator(p);
    // The separator is passed along so that "/a.zpp" yields the root "/" and not an empty folder.
    return i < 0 ? QString() : FilePanel_Folder(p.left(i + 1));
}

QString FilePanel_NameOf(const QString &p)
{
    return path::fileName(p);
}

QStringList FilePanel_List(const QString &folder, const QString &pattern)
{
    QStringList out;
    if (folder.isEmpty())
        return out;
    QDir dir(folder);
    if (!dir.exists())
        return out;
    // A pattern may list several, separated by ";" ("*.avi;*.mp4").
    std::vector<QRegularExpression> wholes;
    // Empty parts are dropped, so "*.avi;" is one pattern, and an empty pattern text matches no
    // file at all.
    for (const QString &one : pattern.split(u';', Qt::SkipEmptyParts)) {
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(
                                        one, QRegularExpression::UnanchoredWildcardConversion),
                                    QRegularExpression::CaseInsensitiveOption);
        // Anchoring makes the pattern cover the whole name; otherwise "*.zpp" would also accept
        // "a.zpp.bak". The case option is given again because pattern() returns the bare text
        // without options.
        wholes.emplace_back(QRegularExpression::anchoredPattern(re.pattern()),
                            QRegularExpression::CaseInsensitiveOption);
    }
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo &fi : entries) {
        // Regular files only: no device, pipe or socket, and no link to one.
        if (!fi.isFile())
            continue;
        const QString name = fi.fileName();
        if (std::any_of(wholes.begin(), wholes.end(),
                        [&name](const QRegularExpression &w) { return w.match(name).hasMatch(); }))
            out << name;
    }
    std::sort(out.begin(), out.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        // Names that differ in case alone are ordered by exact comparison, so "A.zpp" and "a.zpp"
        // keep the same order at each reading.
        return c != 0 ? c < 0 : a < b;
    });
    return out;
}

FilePanelModel::FilePanelModel(QString pattern) : pattern_(std::move(pattern)) {}

QString FilePanelModel::ChosenName() const
{
    return chosen_ >= 0 && chosen_ < names_.size() ? names_[chosen_] : QString();
}

void FilePanelModel::Pattern_Set(const QString &pattern)
{
    pattern_ = pattern;
    Refresh();
}

bool FilePanelModel::Folder_Set(const QString &text, bool writePath)
{
    const QString folder = FilePanel_Folder(text);
    // The test runs before any member changes, so a refused folder leaves list, choice and
    // Sys_FilePath intact.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        pathError(hooks, text);
        return false;
    }
    folder_ = folder;
    if (writePath)
        mainwin::startup().Sys_FilePath = text;
    // The old index would point at an unrelated name in the new list.
    chosen_ = -1;
    names_ = FilePanel_List(folder_, pattern_);
    changed(hooks);
    return true;
}

void FilePanelModel::Refresh()
{
    const QString keep = ChosenName();
    names_ = FilePanel_List(folder_, pattern_);
    // The choice is carried over by name because files added or removed shift the positions.
    // indexOf compares exactly and gives -1 when the name is gone.
    chosen_ = keep.isEmpty() ? -1 : static_cast<int>(names_.indexOf(keep));
    changed(hooks);
}

void FilePanelModel::Choose(int index)
{
    chosen_ = index >= 0 && index < names_.size() ? index : -1;
}

bool FilePanelModel::Choose(const QString &name)
{
    for (int i = 0; i < names_.size(); ++i)
        if (names_[i].compare(name, Qt::CaseInsensitive) == 0) {
            chosen_ = i;
            return true;
        }
    // A name that is not listed leaves the previous choice standing, so a caller that wants none
    // in that case has to clear it first.
    return false;
}

bool FilePanelModel::Activate()
{
    const QString name = ChosenName();
    if (name.isEmpty() || !hooks.Activate)
        return false;
    hooks.Activate(name);
    // True says that the hook ran, not that its action succeeded.
    return true;
}

bool FilePanelModel::Delete()
{
    const QString name = ChosenName();
    if (name.isEmpty() || !hooks.Delete)
        return false;
    // The model does not read the folder again here; the entry stays listed until the owner calls
    // Refresh.
    hooks.Delete(name);
    return true;
}

QString FilePanelModel::Open_Click()
{
    if (hooks.Open_Override) {
        hooks.Open_Override();
        return QString();
    }
    LayoutState &st = layout();
    // The open command's result is judged by this name: if it is the same afterwards, nothing
    // counts as opened and the panel stays where it is.
    const QString before = st.Sys_FileName;
    mainwin::SSCmdOpen_Click(0);
    if (st.Sys_FileName == before)
        return QString();
    const QString opened = st.Sys_FileName;
    const qsizetype sep = path::lastSeparator(opened);
    if (sep >= 0) {
        // The folder with its separator, as the stored program kept it.
        mainwin::startup().Sys_FilePath = path::toNative(opened.left(sep + 1));
        folder_ = FilePanel_FolderOf(opened);
        names_ = FilePanel_List(folder_, pattern_);
        // Cleared first because Choose by name keeps the old index when the opened document does
        // not match the pattern.
        chosen_ = -1;
        Choose(FilePanel_NameOf(opened));
        changed(hooks);
    }
    // Runs after Changed, so the views already show the document's folder when the owner acts on
    // it.
    if (hooks.Opened)
        hooks.Opened(opened);
    return opened;
}

QString FilePanelModel::Path(const QString &name) const
{
    if (folder_.isEmpty())
        return name;
    // The root already ends in a separator: "/" and "a.zpp" give "/a.zpp".
    return folder_.endsWith(QLatin1Char('/')) ? folder_ + name : folder_ + QLatin1Char('/') + name;
}

// ---- The widget -------------------------------------------------------------

FilePanel::FilePanel(QWidget *parent, const QString &pattern) : QWidget(parent), model_(pattern)
{
    button_ = new QToolButton(this);
    button_->setObjectName(QStringLiteral("SSCmdFilePlay"));
    button_->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    box_ = new QLineEdit(this);
    box_->setObjectName(QStringLiteral("TextFileBox"));
    box_->setText(QStringLiteral("c:\\qmplay"));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("FileOpenBox"));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    box_->installEventFilter(this);
    list_->installEventFilter(this);

    // The widget uses the Changed hook itself; an owner that assigns its own must call
    // Views_Refresh from it, or the list stops following the model.
    model_.hooks.Changed = [this] { Views_Refresh(); };
    connect(button_, &QToolButton::clicked, this, [this] {
        // Qt does not support exceptions leaving a slot into the event loop, so they end here in a
        // message box.
        try {
            const QString opened = model_.Open_Click();
            if (!opened.isEmpty())
                box_->setText(mainwin::startup().Sys_FilePath);
        } catch (const std::exception &e) {
            QM_ProPlay_MsgBox_Error(QString::fromUtf8(e.what()));
        }
    });
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!filling_)
            model_.Choose(row);
    });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        // The row is set explicitly because currentRowChanged stays silent when the clicked row
        // was already current, while the model may hold no choice.
        model_.Choose(list_->row(item));
        model_.Activate();
    });
    Controls_Place();
}

void FilePanel::Tips_Set(const QString &button, const QString &box, const QString &list)
{
    button_->setToolTip(button);
    box_->setToolTip(box);
    list_->setToolTip(list);
}

bool FilePanel::Folder_Load(const QString &folder)
{
    if (!model_.Folder_Set(folder, false))
        return false;
    box_->setText(folder);
    return true;
}

void FilePanel::Views_Refresh()
{
    // Clearing and refilling the list emits currentRowChanged. Without this guard those signals
    // would overwrite the model's choice before setCurrentRow reads it.
    filling_ = true;
    list_->clear();
    list_->addItems(model_.Names());
    list_->setCurrentRow(model_.Chosen());
    if (model_.Chosen() < 0)
        list_->clearSelection();
    filling_ = false;
}

void FilePanel::Controls_Place()
{
    // The lower bound of 60 keeps the sizes positive: the box is at least 36 wide and the list 28
    // high. A panel of 161 x 233 gets a box 137 wide and a list 201 high.
    const int w = std::max(width(), 60);
    const int h = std::max(height(), 60);
    button_->setGeometry(0, 0, 25, 23);
    box_->setGeometry(24, 0, w - 24, 23);
    list_->setGeometry(0, 32, w, h - 32);
}

void FilePanel::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // A resize restores the default layout, so a console that places the controls itself has to do
    // so again afterwards.
    Controls_Place();
}

bool FilePanel::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, e);
    const int key = static_cast<QKeyEvent *>(e)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    try {
        if (watched == box_ && enter) {
            model_.Folder_Set(box_->text());
            return true;
        }
        if (watched == list_ && enter) {
            // An item can be current without being selected, for instance after clearSelection.
            // Such a row counts as no choice, and Activate then does nothing.
            model_.Choose(list_->currentItem() && list_->currentItem()->isSelected() ? list_->currentRow()
                                                                                     : -1);
            model_.Activate();
            return true;
        }
        if (watched == list_ && key == Qt::Key_Delete) {
            model_.Choose(list_->currentItem() && list_->currentItem()->isSelected() ? list_->currentRow()
                                                                                     : -1);
            // The key is consumed when the Delete hook ran; otherwise the list widget still
            // receives it.
            return model_.Delete();
        }
    } catch (const std::exception &ex) {
        QM_ProPlay_MsgBox_Error(QString::fromUtf8(ex.what()));
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace qm::consoles
