/*
 * Moves plain text between a text item, the editor's view and files on disk, and keeps the INI
 * source of a text field item. The helpers at the top turn bytes into text and back and throw a
 * std::runtime_error with a translated message on failure; the commands below them run inside
 * Editor_Trap, so such a throw ends the command where it stands. The two item kinds handled apart
 * are "18", whose content is an INI source, and "04", whose FilePath follows the file last
 * imported or exported. Dialogs, questions and program starts go through TextIoHooks, and a hook
 * that is not set counts as a refusal or a failure.
 */
#include "editor/text/textio.h"

#include "editor/frame/itemframe.h"
#include "editor/text/fontedit.h"
#include "layout/layoutmodel.h"
#include "platform/codepage.h"
#include "platform/context.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "render/textdraw.h"
#include "services/lang.h"
#include "services/textfields.h"
#include "services/textproc.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>

namespace qm::editor {

namespace {

// Numbers for QM_ProPlay_Lang_Text, except Text_FieldHelp, which is handed to the Help_Info hook.
enum : int32_t {
    Text_PromptWindow = 7,
    Text_TextFile = 203,
    Text_Clean = 725,
    Text_ImportTitle = 726,
    Text_ExportTitle = 727,
    Text_FilterWord = 728,
    Text_FieldHelp = 10062,
    Text_TooLarge = 30400,   // "The file %1 is larger than 64 MiB; it was not read."
    Text_CannotRead = 30401, // "The file %1 cannot be read."
    Text_CannotWrite = 30402,
    Text_CannotOpen = 30403,
    Text_EditorFailed = 30404,
};

// The exception carries bytes in the local 8-bit encoding, so whoever shows the message has to
// decode it the same way.
[[noreturn]] void fail(int32_t text, const QString &arg)
{
    throw std::runtime_error(QM_ProPlay_Lang_Text(text).arg(arg).toLocal8Bit().toStdString());
}

// Used just for reaching the file; callers keep the path as the user chose it for messages and for
// the item.
QString localPath(const QString &p)
{
    QString out = p;
    out.replace(u'\\', u'/');
    return out;
}

} // namespace

TextIoState &textIo()
{
    return ctx().get<TextIoState>();
}

QString Text_FromFileBytes(const QByteArray &bytes)
{
    return QM_Program_Bytes_To_Text(bytes);
}

QString Text_ImportFile(const QString &path)
{
    QByteArray bytes;
    const file::Result r = file::readRegular(localPath(path), Import_MaxBytes, bytes);
    // Tested ahead of the general failure so that the user learns the size was the reason.
    if (r.status == file::Status::TooLarge)
        fail(Text_TooLarge, path);
    if (!r.ok())
        fail(Text_CannotRead, path);
    return Text_FromFileBytes(bytes);
}

QByteArray Text_ExportBytes(const QString &text)
{
    const QString t = FontEdit_CrLf(text) + QStringLiteral("\r\n");
    const QByteArray ansi = cp::toAnsi(t);
    // The round trip is the test for loss: a character the code page lacks does not come back the
    // same, and the whole text then goes out as UTF-8.
    if (cp::fromAnsi(ansi) == t)
        return ansi;
    return QByteArray("\xEF\xBB\xBF", 3) + t.toUtf8();
}

void Text_ExportFile(const QString &path, const QString &text)
{
    if (!file::saveWhole(localPath(path), Text_ExportBytes(text)).ok)
        fail(Text_CannotWrite, path);
}

// The three marks are written even for empty parts, so the parts can still be told apart.
QString Field_SourceJoin(const QString &file, const QString &section, const QString &key)
{
    return file + QChar(1) + section + QChar(2) + key + QChar(3);
}

// With the screen path "D:\show", "data.ini" becomes "D:/show/data.ini", while "sub\data.ini" only
// has its slashes turned.
QString Field_FilePath(const QString &file, const QString &screenPath)
{
    if (file.contains(u'\\') || file.contains(u'/') || screenPath.isEmpty())
        return localPath(file);
    QString folder = localPath(screenPath);
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + file;
}

// ---- the editor's file commands ----------------------------------------------------

void OpenFile_Do(int16_t mark)
{
    // The file is read or written before the item or the view changes, so a throw from either
    // leaves both as they were.
    Editor_Trap([mark] {
        TextIoHooks &h = textIo().hooks;
        FontEditState &fe = fontEdit();
        LayoutState &lay = layout();
        if (mark == 1) {
            if (!h.Ask_YesNo ||
                !h.Ask_YesNo(QM_ProPlay_Lang_Text(Text_Clean), QM_ProPlay_Lang_Text(Text_PromptWindow)))
                return;
            FontEdit_TextChanged(QString());
            fe.view.text.clear();
            return;
        }
        if (mark != 2 && mark != 3)
            return;
        const QString kind = lay.Cur_FileKind;
        TextFileDialog d;
        d.save = mark == 3;
        d.title = QM_ProPlay_Lang_Text(mark == 2 ? Text_ImportTitle : Text_ExportTitle);
        d.filter = QM_ProPlay_Lang_Text(Text_FilterWord) + QStringLiteral("|*.txt;*.ini");
        if (kind == u"18")
            d.fileName = textFields().IniDef_File[0];
        else if (kind == u"04")
            d.fileName = Current_Item().FilePath;
        d.folder = QFileInfo(localPath(lay.Sys_FileName)).path();
        if (!h.File_Dialog)
            return;
        const std::optional<QString> chosen = h.File_Dialog(d);
        if (!chosen || chosen->isEmpty())
            return; // cancelled: nothing changes
        const QString path = *chosen;

        if (mark == 2) {
            // For a field item the chosen path is itself the new content, so the file is not read
            // here; the path is stored further down.
            if (kind != u"18") {
                const QString text = Text_ImportFile(path);
                fe.Preview_Page = 1;
                Current_Item().FileText = text;
                fe.view.text = text;
                FontEdit_TextChanged(text);
            }
        } else {
            // The text written is the one in the editor's view, not the item's FileText.
            Text_ExportFile(path, fe.view.text);
            ItemTexts &it = Current_Item();
            // This comparison must come before FilePath takes the new path below; afterwards the
            // two would be equal and the tree node would keep its old text.
            if (columns(it.FileInfo, 1, 2) == u"04" && it.FilePath != path) {
                if (auto &node = fe.hooks.Tree_FileNodeText)
                    node(path);
                Item_Written(false);
            }
        }

        if (kind == u"18") {
            // Only an import names the field's INI file; an export leaves
            // the source the item reads as it was.
            if (mark == 2) {
                fe.view.field[0] = path;
                FieldBox_Changed(0, path);
            }
        } else if (kind == u"04") {
            Current_Item().FilePath = path;
        }
        fe.view.caption = QM_ProPlay_Lang_Text(Text_TextFile) + u' ' + path;
    });
}

void FieldBox_Changed(int16_t box, const QString &text)
{
    // Filling the boxes for a newly selected item also raises change events, which must not be
    // written back.
    if (Editor_Loading())
        return;
    Editor_Trap([box, &text] {
        if (box < 0 || box > 2)
            return;
        TextFieldState &f = textFields();
        (box == 0 ? f.IniDef_File : box == 1 ? f.IniDef_Section : f.IniDef_Key)[0] = text;
        fontEdit().view.field[size_t(box)] = text;
        (void)Current_Item(); // a selection outside the layout ends here
        // The storing function has to be in place before QM_ProPlay_Ini_Read runs with the new
        // definition.
        if (!f.Store_Definition)
            QM_Text_Fields_Install();
        // The call gets local variables, so Cur_Screen itself stays untouched, and nothing here
        // reads them back.
        int16_t screen = layout().Cur_Screen;
        int16_t mode = 0;
        QString none, number;
        QM_ProPlay_Ini_Read(screen, mode, none, number);
        Item_Written(false);
        fontEdit().Preview_Reflow = 1;
    });
}

void FieldFile_View()
{
    Editor_Trap([] {
        const QString file = fontEdit().view.field[0];
        if (file.isEmpty())
            return;
        const LayoutState &lay = layout();
        QString folder;
        // An index outside Screen_Path leaves the folder empty, and a bare file name then stays
        // relative.
        if (lay.Cur_Screen >= 0 && size_t(lay.Cur_Screen) < lay.Screen_Path.size())
            folder = lay.Screen_Path[size_t(lay.Cur_Screen)];
        const QString path = Field_FilePath(file, folder);
        TextIoHooks &h = textIo().hooks;
        const QString editor =
            ini::getString(Lang_IniPlayPath(), QStringLiteral("Linux"), QStringLiteral("TextEditor"))
                .trimmed();
        // A configured editor takes precedence and gets the path without the regular-file test
        // that guards the desktop route below.
        if (!editor.isEmpty()) {
            if (!h.Start || h.Start(editor, {path}) <= 0)
                fail(Text_EditorFailed, editor);
            return;
        }
        if (!QFileInfo(path).isFile())
            fail(Text_CannotOpen, path);
        if (!h.Open_Url || !h.Open_Url(path))
            fail(Text_CannotOpen, path);
    });
}

void FieldHelp()
{
    Editor_Trap([] {
        if (auto &h = fontEdit().hooks.Help_Info)
            h(Text_FieldHelp);
    });
}

} // namespace qm::editor
