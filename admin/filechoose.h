#pragma once
// The program's own file chooser QM_FileChoose: the caller sets Filter
// (pairs of a description and a pattern list, "text|*.a;*.b|text|*.c"),
// DialogTitle and FileName, prepares it (LIST_UpDn), shows it modally and
// reads FileName. Confirmed with files chosen, FileName is their counted
// list: three digits of count, then the full paths separated by character 1
// ("001" and the path for one file); confirmed with nothing chosen it is
// empty; after a cancel it keeps what the caller set.
//
// The dialog is Qt's own file dialog (several files may be chosen; the
// patterns match regardless of case, as the stored patterns were meant).
// A list holds at most 999 files (its count has three digits); further
// files chosen are left out, and so is a path that holds character 1 (it
// could not be told apart in the list).

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QFileDialog;
class QWidget;

namespace qm::admin {

struct FileChooseState {
    // Answers in place of the operator (tests): gets the prepared dialog and
    // gives the files chosen, or nothing for a cancel. Unset: the dialog runs.
    std::function<std::optional<QStringList>(QFileDialog &dialog)> Dialog_Answer;
};

FileChooseState &fileChoose();

// The most files a counted list holds.
inline constexpr int FileChoose_MaxFiles = 999;

// The filter of the stored program's form as Qt's name filters
// ("picture file (*.bmp *.jpg)"); pairs without patterns are left out.
QStringList FileChoose_Filters(const QString &filter);
// The counted list of the files.
QString FileChoose_List(const QStringList &files);

class QM_FileChoose {
public:
    explicit QM_FileChoose(QWidget *parent = nullptr);
    ~QM_FileChoose();

    QString Filter;
    QString DialogTitle;
    QString FileName;

    // Prepares the dialog from the properties: title, filters, and the
    // folder and file of FileName's first path (else the program folder).
    void LIST_UpDn();
    // Shows the dialog modally; true when the operator confirmed. FileName
    // then holds the result.
    bool Show();

    QFileDialog *dialog() const { return dialog_.get(); }

private:
    QWidget *parent_;
    std::unique_ptr<QFileDialog> dialog_;
};

// The whole round: filter, title and file name in, FileName out.
QString QM_FileChoose_Run(QWidget *parent, const QString &filter, const QString &title,
                          const QString &fileName);

} // namespace qm::admin
