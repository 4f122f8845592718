#include "admin/filechoose.h"

#include "mainwin/filecmds.h"
#include "platform/context.h"
#include "platform/paths.h"
#include "services/textproc.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace qm::admin {

FileChooseState &fileChoose()
{
    return ctx().get<FileChooseState>();
}

QStringList FileChoose_Filters(const QString &filter)
{
    const QString qt = mainwin::File_FilterToQt(filter);
    return qt.isEmpty() ? QStringList() : qt.split(QStringLiteral(";;"));
}

QString FileChoose_List(const QStringList &files)
{
    QStringList kept;
    for (const QString &f : files) {
        if (f.isEmpty() || f.contains(QChar(1)))
            continue;
        kept << f;
        if (kept.size() == FileChoose_MaxFiles)
            break;
    }
    if (kept.isEmpty())
        return QString();
    return QString::number(kept.size()).rightJustified(3, u'0') + kept.join(QChar(1));
}

QM_FileChoose::QM_FileChoose(QWidget *parent) : parent_(parent) {}

QM_FileChoose::~QM_FileChoose() = default;

void QM_FileChoose::LIST_UpDn()
{
    dialog_ = std::make_unique<QFileDialog>(parent_);
    QFileDialog &d = *dialog_;
    d.setObjectName(QStringLiteral("QM_FileChoose"));
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setFileMode(QFileDialog::ExistingFiles);
    d.setAcceptMode(QFileDialog::AcceptOpen);
    d.setWindowTitle(DialogTitle);
    d.setFilter(d.filter() & ~QDir::CaseSensitive);
    const QStringList filters = FileChoose_Filters(Filter);
    if (!filters.isEmpty())
        d.setNameFilters(filters);

    // Start where the first file of the name lies.
    QString first = FileName;
    const bool counted = first.size() > 3 && first.at(0).isDigit() && first.at(1).isDigit() &&
                         first.at(2).isDigit() && first.left(3).toInt() > 0;
    if (counted)
        first = QM_Program_List_Item(first, 1);
    first = path::toNative(first);
    const QFileInfo fi(first);
    if (!first.isEmpty() && fi.isAbsolute() && fi.dir().exists()) {
        d.setDirectory(fi.dir());
        if (fi.isFile())
            d.selectFile(fi.fileName());
    } else {
        d.setDirectory(path::appPath());
    }
}

bool QM_FileChoose::Show()
{
    if (!dialog_)
        LIST_UpDn();
    QFileDialog &d = *dialog_;
    std::optional<QStringList> chosen;
    if (auto answer = fileChoose().Dialog_Answer) {
        chosen = answer(d);
    } else {
        d.setModal(true);
        if (d.exec() == QDialog::Accepted)
            chosen = d.selectedFiles();
    }
    if (!chosen)
        return false; // cancelled: FileName stays
    QStringList full;
    for (const QString &f : *chosen)
        full << QDir::cleanPath(QFileInfo(f).absoluteFilePath());
    FileName = FileChoose_List(full);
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
    c.Show();
    return c.FileName;
}

} // namespace qm::admin
