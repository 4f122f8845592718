/*
 * Runs the file chooser: folders, a file list, a preview and an ordered second list of chosen
 * files. LIST_UpDn loads the caller's filter, title and choice into the window, and Show then runs
 * it and takes over the result. Folder changes go through goTo, previews through File_Show, and
 * the buttons through CmdOk_Click, which either edits the second list or ends the dialog in
 * finish. The window is kept in the shared FileChooseState and used again, so LIST_UpDn has to
 * reset what the last opening left behind.
 */
#include "admin/filechoose.h"

#include "layout/layoutmodel.h"
#include "mainwin/filecmds.h"
#include "platform/context.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "render/pictureitem.h"
#include "render/rtf/rtf.h"
#include "services/lang.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QStorageInfo>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace qm::admin {

namespace {

// Text previews read at most this much of a file.
constexpr qint64 kTextPreviewBytes = 16LL * 1024 * 1024;

QString slashed(QString path)
{
    path.replace(u'\\', u'/');
    return path;
}

// An empty folder stays empty, since adding a slash would turn it into the root folder.
QString withSlash(QString dir)
{
    if (!dir.isEmpty() && !dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

// Enter in an editable combo box runs the action.
class EnterFilter : public QObject {
public:
    // The parent owns the filter, so it lives as long as the window its action refers to.
    EnterFilter(QObject *parent, std::function<void()> onEnter) : QObject(parent), onEnter_(std::move(onEnter)) {}
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent *>(e)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                onEnter_();
                // The key is used up here, so neither the combo box nor the dialog acts on the
                // same Enter.
                return true;
            }
        }
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> onEnter_;
};

} // namespace

FileChooseState &fileChoose()
{
    return ctx().get<FileChooseState>();
}

QStringList FileChoose_Filters(const QString &filter)
{
    const QString qt = mainwin::File_FilterToQt(filter);
    // Splitting an empty text would give a list with one empty filter, so that case is answered
    // with an empty list.
    return qt.isEmpty() ? QStringList() : qt.split(QStringLiteral(";;"));
}

// Creates the widgets, lays them out and connects them. The lists stay empty until LIST_UpDn fills
// them, and most handlers check ready_ so that they do nothing while the window is being filled.
QM_FileChooseWin::QM_FileChooseWin(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("QM_FileChoose"));
    setModal(true);
    for (int i = 0; i < 4; ++i) {
        lab_[size_t(i)] = new QLabel(this);
        lab_[size_t(i)]->setObjectName(QStringLiteral("LabNo_%1").arg(i));
    }
    for (int i = 0; i < 3; ++i) {
        auto *c = new QComboBox(this);
        c->setObjectName(QStringLiteral("ComboNo_%1").arg(i));
        // The file name and the address can be typed, while the type in between can only be picked
        // from the list.
        c->setEditable(i != 1);
        c->setInsertPolicy(QComboBox::NoInsert);
        combo_[size_t(i)] = c;
    }
    for (int i = 0; i < 7; ++i) {
        auto *b = new QPushButton(this);
        b->setObjectName(QStringLiteral("CmdOk_%1").arg(i));
        // Buttons in a QDialog are auto-default otherwise, and Enter in a text field could then
        // press one of them.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i] { CmdOk_Click(i); });
        cmd_[size_t(i)] = b;
    }
    for (int i = 0; i < 5; ++i) {
        auto *t = new QToolButton(this);
        // The object names count from 1, so tools_[3] is "ToolbarListNo_4".
        t->setObjectName(QStringLiteral("ToolbarListNo_%1").arg(i + 1));
        tools_[size_t(i)] = t;
    }
    tools_[0]->setText(QStringLiteral("P"));
    tools_[1]->setText(QStringLiteral("S"));
    tools_[1]->setCheckable(true);
    tools_[2]->hide();
    tools_[3]->setText(QStringLiteral("\u2191"));
    tools_[4]->setText(QStringLiteral("\u2193"));

    drives_ = new QComboBox(this);
    drives_->setObjectName(QStringLiteral("DriveListNo"));
    dirs_ = new QFileSystemModel(this);
    dirs_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    dirView_ = new QTreeView(this);
    dirView_->setObjectName(QStringLiteral("DirListNo"));
    dirView_->setModel(dirs_);
    dirView_->setHeaderHidden(true);
    // Leaves only the name column of the file system model visible.
    for (int c = 1; c < dirs_->columnCount(); ++c)
        dirView_->hideColumn(c);
    files_ = new QFileSystemModel(this);
    files_->setFilter(QDir::Files | QDir::NoDotAndDotDot);
    // Files that don't match the filter disappear instead of being shown greyed out.
    files_->setNameFilterDisables(false);
    fileView_ = new QListView(this);
    fileView_->setObjectName(QStringLiteral("FileListNo"));
    fileView_->setModel(files_);
    fileView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    listView_ = new QListWidget(this);
    listView_->setObjectName(QStringLiteral("ListListNo"));
    listView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    box_ = new QWidget(this);
    box_->setObjectName(QStringLiteral("PictListNo"));
    box_->setFixedSize(220, 160);
    // The picture and the text share the same box, and File_Show hides both before it shows one.
    pic_ = new QLabel(box_);
    pic_->setObjectName(QStringLiteral("ImagePicNo"));
    pic_->hide();
    rtf_ = new QTextEdit(box_);
    rtf_->setObjectName(QStringLiteral("RTFListNo"));
    rtf_->setReadOnly(true);
    rtf_->setGeometry(0, 0, box_->width() - 2, box_->height() - 2);
    rtf_->hide();

    // Layout: address on top; drives and folders, files, preview and the
    // chosen list side by side; file name, type and the endings below.
    auto *top = new QHBoxLayout;
    top->addWidget(lab_[2]);
    top->addWidget(combo_[2], 1);
    auto *left = new QVBoxLayout;
    left->addWidget(drives_);
    left->addWidget(dirView_, 1);
    auto *tools = new QHBoxLayout;
    for (QToolButton *t : tools_)
        tools->addWidget(t);
    tools->addStretch();
    auto *listButtons = new QHBoxLayout;
    for (int i = 2; i <= 5; ++i)
        listButtons->addWidget(cmd_[size_t(i)]);
    auto *right = new QVBoxLayout;
    right->addWidget(lab_[3]);
    right->addWidget(box_);
    right->addLayout(tools);
    right->addWidget(listView_, 1);
    right->addLayout(listButtons);
    auto *middle = new QHBoxLayout;
    middle->addLayout(left, 1);
    middle->addWidget(fileView_, 1);
    middle->addLayout(right, 1);
    auto *row0 = new QHBoxLayout;
    row0->addWidget(lab_[0]);
    row0->addWidget(combo_[0], 1);
    row0->addWidget(cmd_[6]);
    auto *row1 = new QHBoxLayout;
    row1->addWidget(lab_[1]);
    row1->addWidget(combo_[1], 1);
    row1->addWidget(cmd_[0]);
    row1->addWidget(cmd_[1]);
    auto *all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(middle, 1);
    all->addLayout(row0);
    all->addLayout(row1);
    resize(653, 487);

    // activated is sent for the user's choice only, so goTo can set the drive's index without
    // being called again from here.
    connect(drives_, &QComboBox::activated, this, [this](int i) {
        if (ready_)
            goTo(drives_->itemData(i).toString());
    });
    connect(dirView_, &QTreeView::clicked, this, [this](const QModelIndex &i) {
        if (ready_)
            goTo(dirs_->filePath(i));
    });
    connect(dirView_, &QTreeView::activated, this, [this](const QModelIndex &i) { goTo(dirs_->filePath(i)); });
    connect(combo_[1], &QComboBox::activated, this, [this](int i) {
        if (ready_)
            setType(i);
    });
    connect(fileView_, &QListView::clicked, this, [this](const QModelIndex &i) {
        if (!ready_)
            return;
        // The clicked name is remembered because File_Show builds its path from fileNow_; 0 tells
        // it to use the folder being browsed.
        fileNow_ = files_->fileName(i);
        combo_[0]->setEditText(fileNow_);
        File_Show(0);
    });
    connect(fileView_, &QListView::doubleClicked, this, [this](const QModelIndex &) { CmdOk_Click(Cmd_Add); });
    connect(listView_, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        if (ready_)
            chooseRow(listView_->row(item));
    });
    connect(listView_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *) { CmdOk_Click(Cmd_Delete); });
    connect(tools_[0], &QToolButton::clicked, this, [this] {
        FileChooseState &st = fileChoose();
        // Switches between 0 and 1. Turning the preview off has to hide it here, because File_Show
        // returns at once in that state and would leave the old picture standing.
        st.Show_Off = int16_t(1 - st.Show_Off);
        if (st.Show_Off)
            File_Show_Hide();
        else
            File_Show(0);
    });
    connect(tools_[1], &QToolButton::clicked, this, [this] {
        FileChooseState &st = fileChoose();
        st.Show_Normal = int16_t(1 - st.Show_Normal);
        // The button follows the stored flag, which LIST_UpDn also uses to set it on the next
        // opening.
        tools_[1]->setChecked(st.Show_Normal == 1);
        File_Show(0);
    });
    connect(tools_[3], &QToolButton::clicked, this, &QM_FileChooseWin::moveUp);
    connect(tools_[4], &QToolButton::clicked, this, &QM_FileChooseWin::moveDown);
    // The keys typed into an editable combo box reach the combo box itself
    // (which hands them to its line edit past any filter), so both watch.
    auto *address = new EnterFilter(this, [this] { goTo(combo_[2]->currentText()); });
    combo_[2]->installEventFilter(address);
    combo_[2]->lineEdit()->installEventFilter(address);
    // The typed text is tried as a folder first and used as a name filter only if that fails. In
    // "/shows/", "sub" opens "/shows/sub/" if it exists, while "*.png" names no folder and becomes
    // the filter.
    auto *name = new EnterFilter(this, [this] {
        const QString t = combo_[0]->currentText();
        QString dir = slashed(t);
        if (QFileInfo(dir).isRelative())
            dir = pathNow_ + dir;
        if (!goTo(dir) && !t.trimmed().isEmpty())
            files_->setNameFilters(FileChoose_Patterns(t));
    });
    combo_[0]->installEventFilter(name);
    combo_[0]->lineEdit()->installEventFilter(name);
    // Enter in the file list does the same as a double click: the selected files join the second
    // list.
    fileView_->installEventFilter(new EnterFilter(this, [this] { CmdOk_Click(Cmd_Add); }));

    StatusBarList_Info();
    lab_[3]->setText(QM_ProPlay_Lang_Text(3005));
}

// Sets the texts in the current language. The selection label lab_[3] is not among them: the
// constructor gives it its first text and File_Show_Choose rewrites it with position and size.
void QM_FileChooseWin::StatusBarList_Info()
{
    setWindowTitle(QM_ProPlay_Lang_Text(3001));
    lab_[2]->setText(QM_ProPlay_Lang_Text(3002));
    lab_[0]->setText(QM_ProPlay_Lang_Text(3003));
    lab_[1]->setText(QM_ProPlay_Lang_Text(3004));
    cmd_[6]->setText(QM_ProPlay_Lang_Text(3006));
    cmd_[0]->setText(QM_ProPlay_Lang_Text(3007));
    cmd_[1]->setText(QM_ProPlay_Lang_Text(3008));
    for (int i = 0; i < 4; ++i)
        cmd_[size_t(2 + i)]->setText(QM_ProPlay_Lang_Text(3009 + i));
    tools_[0]->setToolTip(QM_ProPlay_Lang_Text(3013));
    tools_[1]->setToolTip(QM_ProPlay_Lang_Text(3014));
    tools_[3]->setToolTip(QM_ProPlay_Lang_Text(3015));
    tools_[4]->setToolTip(QM_ProPlay_Lang_Text(3016));
    fileView_->setToolTip(QM_ProPlay_Lang_Text(3017));
    listView_->setToolTip(QM_ProPlay_Lang_Text(3018));
    box_->setToolTip(QM_ProPlay_Lang_Text(3019));
    if (!lang().Sys_FontName.isEmpty()) {
        // Starts from the dialog's own font and changes only the family, so the size is kept.
        QFont f = font();
        f.setFamily(lang().Sys_FontName);
        for (QWidget *w : std::initializer_list<QWidget *>{combo_[0], combo_[1], combo_[2], drives_, dirView_,
                                                           fileView_, listView_, lab_[0], lab_[1], lab_[2], lab_[3]})
            w->setFont(f);
    }
}

// Lists the mounted volumes that are ready, sorted by root path. The shown text may carry the
// volume's name, as in "/media/usb [SHOW]", so the bare root goes into the item data, which goTo
// searches and the drive handler opens.
void QM_FileChooseWin::fillDrives()
{
    drives_->clear();
    QList<QStorageInfo> vols = QStorageInfo::mountedVolumes();
    std::sort(vols.begin(), vols.end(),
              [](const QStorageInfo &a, const QStorageInfo &b) { return a.rootPath() < b.rootPath(); });
    for (const QStorageInfo &v : vols) {
        if (!v.isValid() || !v.isReady())
            continue;
        const QString root = v.rootPath();
        const QString name = v.displayName();
        drives_->addItem(name == root ? root : root + QStringLiteral(" [") + name + u']', root);
    }
}

// The folder of the current screen, or the program folder if the screen number is out of range or
// has no path. It stands in for a missing start folder and for chosen files listed without a
// folder.
QString QM_FileChooseWin::screenFolder() const
{
    const LayoutState &lay = qm::layout();
    const int s = lay.Cur_Screen;
    if (s >= 0 && s < ScreenSlots && !lay.Screen_Path[size_t(s)].isEmpty())
        return withSlash(slashed(lay.Screen_Path[size_t(s)]));
    return withSlash(path::appPath());
}

// Prepares the window for one opening and must run before it is shown. It resets the result, the
// second list, the folder and the file types, since the same window serves several openings.
void QM_FileChooseWin::LIST_UpDn(const QString &filter, const QString &title, const QString &fileName)
{
    FileChooseState &st = fileChoose();
    setWindowTitle(title);
    File_Show_Hide();
    // Holds back the click and choice handlers until the lists below are complete.
    ready_ = false;
    given_ = fileName;
    result_ = fileName;
    // Leaving the dialog by Escape doesn't pass through finish, so the ending and the result
    // already stand at cancelled and unchanged.
    ending_ = Cmd_Cancel;
    list_.read(fileName);
    showList();
    fileView_->clearSelection();
    fileNow_.clear();

    fillDrives();
    if (st.InitDir.isEmpty())
        st.InitDir = withSlash(path::appPath());
    QString start = slashed(st.InitDir);
    // A start folder that no longer exists gives way to the screen's folder, and if that can't be
    // opened either, to the program folder.
    if (!QFileInfo(start).isDir())
        start = screenFolder();
    if (!goTo(start))
        goTo(path::appPath());
    combo_[0]->setEditText(FileChoose_Split(fileName).name);

    types_ = FileChoose_Types(filter);
    combo_[1]->clear();
    combo_[1]->addItems(types_.descriptions);
    tools_[1]->setChecked(st.Show_Normal == 1);
    ready_ = true;
    // Removes the name filter of the last opening, which would otherwise remain when the caller
    // passes no file types.
    files_->setNameFilters({QStringLiteral("*")});
    if (combo_[1]->count() > 0) {
        combo_[1]->setCurrentIndex(0);
        // Setting the index doesn't send activated, so the first type has to be applied by hand.
        setType(0);
    }
}

// Changes the folder in the drive box, the tree, the file list and the address together. A blank,
// relative or missing folder returns false before anything is changed, so callers can try another
// one.
bool QM_FileChooseWin::goTo(const QString &folder)
{
    QString dir = slashed(folder.trimmed());
    const QFileInfo fi(dir);
    if (dir.isEmpty() || fi.isRelative() || !fi.isDir())
        return false;
    // "/shows/a/../b" becomes "/shows/b/". The closing slash matters, because file names are
    // appended directly to pathNow_.
    dir = withSlash(QDir::cleanPath(fi.absoluteFilePath()));
    pathNow_ = dir;
    const QStorageInfo vol(dir);
    const int d = drives_->findData(vol.rootPath());
    if (d >= 0)
        drives_->setCurrentIndex(d);
    // The tree is rooted at the volume, not at the folder, so the folders above and beside the
    // current one can still be reached.
    const QModelIndex root = dirs_->setRootPath(vol.isValid() ? vol.rootPath() : QStringLiteral("/"));
    dirView_->setRootIndex(root);
    const QModelIndex here = dirs_->index(dir);
    dirView_->setCurrentIndex(here);
    dirView_->expand(here);
    // QFileSystemModel reads the folder in the background, so the rows may arrive only after this
    // call, once events have been processed.
    fileView_->setRootIndex(files_->setRootPath(dir));
    combo_[2]->setEditText(dir);
    // Remembered in the shared state, so the next opening starts in the folder visited last.
    fileChoose().InitDir = dir;
    return true;
}

void QM_FileChooseWin::setType(int index)
{
    if (index >= 0 && index < types_.patterns.size())
        files_->setNameFilters(FileChoose_Patterns(types_.patterns.at(index)));
}

// Returns the rows loaded so far, which can be none directly after goTo.
QStringList QM_FileChooseWin::fileNames() const
{
    QStringList out;
    const QModelIndex root = fileView_->rootIndex();
    for (int r = 0; r < files_->rowCount(root); ++r)
        out << files_->fileName(files_->index(r, 0, root));
    return out;
}

QStringList QM_FileChooseWin::selectedFileNames() const
{
    QModelIndexList rows;
    for (const QModelIndex &i : fileView_->selectionModel()->selectedIndexes()) {
        if (i.column() == 0)
            rows << i;
    }
    // The selection model doesn't promise row order; sorting puts the files into the second list
    // as they stand on screen.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QStringList out;
    for (const QModelIndex &i : rows) {
        // goTo doesn't clear the selection, and a row from an earlier folder would be joined to
        // the wrong path.
        if (i.parent() == fileView_->rootIndex())
            out << files_->fileName(i);
    }
    return out;
}

// Selects by program, without a click. fileNow_ ends up as the last match in row order, but no
// preview is drawn, so a caller who wants one has to call File_Show.
void QM_FileChooseWin::selectFiles(const QStringList &names)
{
    fileView_->clearSelection();
    const QModelIndex root = fileView_->rootIndex();
    for (int r = 0; r < files_->rowCount(root); ++r) {
        const QModelIndex i = files_->index(r, 0, root);
        if (names.contains(files_->fileName(i))) {
            fileView_->selectionModel()->select(i, QItemSelectionModel::Select);
            // NoUpdate moves the current item without touching the selection, so the rows selected
            // before it stay selected.
            fileView_->selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
            fileNow_ = files_->fileName(i);
        }
    }
}

void QM_FileChooseWin::chooseRow(int row)
{
    // setCurrent turns a row outside the list into -1, which ends the method on the next line.
    list_.setCurrent(row);
    if (list_.current() < 0)
        return;
    const ChooseEntry &e = list_.entries().at(list_.current());
    // A bare name has no folder of its own and is looked up in the screen's folder.
    pathChoose_ = e.folder.isEmpty() ? screenFolder() : slashed(e.folder);
    listView_->setToolTip(pathChoose_);
    fileNow_ = e.name;
    listView_->setCurrentRow(row);
    File_Show(1);
}

void QM_FileChooseWin::showList()
{
    // The old value is put back at the end because LIST_UpDn calls this with ready_ still false,
    // and it must stay so until the rest is filled.
    const bool was = ready_;
    ready_ = false;
    listView_->clear();
    for (const ChooseEntry &e : list_.entries())
        listView_->addItem(e.name);
    if (list_.current() >= 0) {
        listView_->setCurrentRow(list_.current());
        listView_->item(list_.current())->setSelected(true);
    }
    ready_ = was;
}

// Add and delete follow the same order: take over the row from the widget, change list_, rebuild
// the widget from it and refresh the preview. list_ is the master copy, and the widget only shows
// it.
void QM_FileChooseWin::CmdOk_Click(int index)
{
    switch (index) {
    case Cmd_Add:
    case Cmd_AddAll: {
        if (index == Cmd_AddAll)
            fileView_->selectAll();
        // Moving through the list with the keyboard doesn't reach list_, so its current row is
        // fetched before the files are inserted behind it.
        list_.setCurrent(listView_->currentRow());
        const QStringList names = selectedFileNames();
        // The last file in row order becomes the one previewed after adding.
        if (!names.isEmpty())
            fileNow_ = names.back();
        list_.add(pathNow_, names);
        showList();
        File_Show(0);
        break;
    }
    case Cmd_Delete: {
        QList<int> rows;
        for (QListWidgetItem *item : listView_->selectedItems())
            rows << listView_->row(item);
        // Set before the removal, because remove works out the new current entry from it.
        list_.setCurrent(listView_->currentRow());
        list_.remove(rows);
        showList();
        File_Show(0);
        break;
    }
    case Cmd_DeleteAll:
        // Clearing counts as a change, so a following OK returns an empty text and not the choice
        // passed in.
        list_.clear();
        showList();
        File_Show(0);
        break;
    default:
        finish(index);
        break;
    }
}

void QM_FileChooseWin::moveUp()
{
    // The row is taken from the widget here too. At the top nothing is swapped, but the list still
    // counts as changed.
    list_.setCurrent(listView_->currentRow());
    list_.moveUp();
    showList();
}

void QM_FileChooseWin::moveDown()
{
    list_.setCurrent(listView_->currentRow());
    list_.moveDown();
    showList();
}

// Settles the result. Open returns the files selected in the file list and ignores the second
// list, while Cancel returns the text passed in. OK returns the second list once it was edited,
// and otherwise follows the rule explained below.
void QM_FileChooseWin::finish(int cmd)
{
    ending_ = cmd;
    QStringList selected;
    for (const QString &n : selectedFileNames())
        selected << pathNow_ + n;
    if (cmd == Cmd_Ok) {
        // Our own rule: with nothing chosen before and the second list left
        // empty, OK takes the files selected in the file list, as Open does;
        // a choice the operator made and confirmed is never dropped.
        if (list_.changed())
            result_ = list_.write();
        else if (list_.entries().isEmpty() && !selected.isEmpty())
            result_ = FileChoose_List(selected);
        else
            result_ = given_;
    } else if (cmd == Cmd_Open) {
        result_ = FileChoose_List(selected);
    } else {
        result_ = given_;
    }
    hide();
    done(cmd == Cmd_Cancel ? QDialog::Rejected : QDialog::Accepted);
}

// Closing the window from the title bar counts as Cancel and gives the caller's text back
// unchanged.
void QM_FileChooseWin::closeEvent(QCloseEvent *e)
{
    ending_ = Cmd_Cancel;
    result_ = given_;
    QDialog::closeEvent(e);
}

void QM_FileChooseWin::File_Show_Hide()
{
    pic_->hide();
    rtf_->hide();
}

// Previews fileNow_, taken from the folder of the chosen entry when which is 1 and from the
// browsed folder otherwise. With the preview off or no file named, it returns without changing
// anything.
void QM_FileChooseWin::File_Show(int which)
{
    const FileChooseState &st = fileChoose();
    if (st.Show_Off == 1 || fileNow_.isEmpty())
        return;
    // Comes before the file is read, so one that can't be read leaves the box empty and not
    // showing the previous file.
    File_Show_Hide();
    const QString full = (which == 1 ? pathChoose_ : pathNow_) + fileNow_;
    // Takes the last three characters, not the real suffix. "notes.txt" gives TXT and goes to the
    // text view, while "a.jpeg" gives PEG and is read as a picture.
    const QString ext = fileNow_.right(3).toUpper();
    if (ext == QLatin1String("TXT") || ext == QLatin1String("RTF") || ext == QLatin1String("DOC")) {
        // Only a regular file (a pipe in its place would hold the window),
        // and only its first part.
        QFile f;
        if (!file::openRegular(full, file::Any_Size, f).ok())
            return;
        const QByteArray bytes = f.read(std::min(kTextPreviewBytes, f.size()));
        QFont font = rtf_->font();
        font.setPointSize(12);
        rtf_->document()->setDefaultFont(font);
        rtf::read(bytes, *rtf_->document());
        rtf_->show();
    } else {
        QImage img;
        // The box of 220 x 160 leaves 216 x 156 for the picture.
        const QSize boxSize(box_->width() - 4, box_->height() - 4);
        // Stretched: decoded straight to the box, never whole first.
        QSize natural;
        const QSize target = st.Show_Normal == 1 ? QSize() : boxSize;
        if (QM_Picture_Read(full, img, target, natural) != PictureRead::Loaded || img.isNull())
            return;
        // The label needs the file's own size; img may have been decoded at the size of the box.
        picWidth_ = natural.width();
        picHeight_ = natural.height();
        if (st.Show_Normal == 1) {
            // Natural size, cut off by the box.
            pic_->setScaledContents(false);
            // Cut to the smaller of picture and box on each side, as copying past the edge would
            // add empty pixels. A picture of 100 x 300 becomes 100 x 156.
            pic_->setPixmap(QPixmap::fromImage(img.copy(0, 0, std::min(img.width(), boxSize.width()),
                                                        std::min(img.height(), boxSize.height()))));
            pic_->setGeometry(0, 0, std::min(img.width(), boxSize.width()), std::min(img.height(), boxSize.height()));
        } else {
            // The label scales the picture to fill the whole box, without keeping its proportions.
            pic_->setScaledContents(true);
            pic_->setPixmap(QPixmap::fromImage(img));
            pic_->setGeometry(0, 0, boxSize.width(), boxSize.height());
        }
        pic_->show();
    }
    File_Show_Choose(full);
}

// Position and count come from the second list, even when the previewed file was clicked in the
// file list. The byte size is read from the disk.
void QM_FileChooseWin::File_Show_Choose(const QString &path)
{
    lab_[3]->setText(FileChoose_Label(QM_ProPlay_Lang_Text(3005), list_.current(), int(list_.entries().size()),
                                      picWidth_, picHeight_, QFileInfo(path).size()));
}

QM_FileChoose::QM_FileChoose(QWidget *parent) : parent_(parent) {}

QM_FileChoose::~QM_FileChoose() = default;

QM_FileChooseWin *QM_FileChoose::dialog() const
{
    return fileChoose().window;
}

void QM_FileChoose::LIST_UpDn()
{
    FileChooseState &st = fileChoose();
    // The window is made on first use and then shared, so the parent of a later QM_FileChoose has
    // no effect while it exists.
    if (!st.window)
        st.window = new QM_FileChooseWin(parent_);
    st.window->LIST_UpDn(Filter, DialogTitle, FileName);
}

bool QM_FileChoose::Show()
{
    FileChooseState &st = fileChoose();
    // Fills the window only when there is none yet. For a window kept from before, LIST_UpDn has
    // to be called first, or it shows the old filter and choice.
    if (!st.window)
        LIST_UpDn();
    QM_FileChooseWin &w = *st.window;
    // A set Dialog_Answer replaces the modal run. An answer without a value means cancelled, while
    // a list, even an empty one, replaces FileName.
    if (auto answer = st.Dialog_Answer) {
        const std::optional<QStringList> chosen = answer(w);
        if (!chosen)
            return false; // cancelled: FileName stays
        QStringList full;
        // Made absolute and clean, so one file written in two ways is recognised as a duplicate by
        // FileChoose_List.
        for (const QString &f : *chosen)
            full << QDir::cleanPath(QFileInfo(f).absoluteFilePath());
        FileName = FileChoose_List(full);
        return true;
    }
    w.exec();
    // The ending decides here, not the return value of exec(), and FileName is left alone on
    // Cancel.
    if (w.ending() == QM_FileChooseWin::Cmd_Cancel)
        return false;
    FileName = w.result();
    return true;
}

QString QM_FileChoose_Run(QWidget *parent, const QString &filter, const QString &title,
                          const QString &fileName)
{
    QM_FileChoose c(parent);
    c.Filter = filter;
    c.DialogTitle = title;
    c.FileName = fileName;
    c.LIST_UpDn();
    // The answer of Show can be ignored: after a cancel FileName still holds the text passed in,
    // and that is what the caller gets back.
    c.Show();
    return c.FileName;
}

} // namespace qm::admin
