#pragma once
// The external editors of item files: a layout's items refer to pictures,
// text files, office documents and databases that this program does not
// edit itself. Opening one hands the file to the desktop's program for it,
// or starts that program on a new empty file when the item has none; the
// item keeps its path and the user saves in the other program.
//
// The picture editor and the text editor are the programs named by the keys
// "PictureEditor" and "TextEditor" of section "Linux" of the settings INI
// (qmplay.ini), empty or missing: xdg-open (the desktop's program for the
// file's type). A key holds a program and perhaps options of its own
// (quotes group words, no shell reads it); the file's path is appended as
// one more argument, whatever characters it holds. A new picture is the
// black "Noname.bmp" of the current window's size, a new text the empty
// "Noname.txt", both in the program folder and written anew each time.
//
// The word processor, spreadsheet and presentation program are the office
// family's (Office_Open, filled by mainwin/office.h: LibreOffice); without
// it they go to the main window's "not yet" (Command_NotYet). Database files have no editor here: opening
// one says text 221 ("open file error!") and the path.
//
// Everything runs headless; ExtEditor_Open is the one entry of the menus,
// tool bars and item editors.

#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace qm::mainwin {

// The six editors, in the order of the main window's members
// MyPicture_List, MyText_List, MyWord_List, MyExcel_List, MyPoint_List and
// MyAccess_List.
enum class ExtEditor : int16_t { Picture = 0, Text = 1, Word = 2, Excel = 3, Point = 4, Access = 5 };

struct ExtEditorHooks {
    // Starts a program with its arguments; its process id, 0 when it could
    // not be started. Unset: qm::process::start (platform/process.h).
    std::function<int64_t(const QString &program, const QStringList &arguments)> Process_Start;
    // The office family: opens the accepted file in the word processor,
    // the spreadsheet or the presentation program (empty: a new document;
    // the word processor's page from MyWord_Page). Unset: Command_NotYet.
    std::function<void(ExtEditor kind, const QString &file)> Office_Open;
    // The main window's "not yet" for a command whose program comes later,
    // called with the member's name ("MyWord_List", "MyExcel_List",
    // "MyPoint_List") and 0. Unset: nothing.
    std::function<void(const char *array, int16_t index)> Command_NotYet;
};

ExtEditorHooks &extEditorHooks();

// The member's name of a kind ("MyPicture_List" ...).
const char *ExtEditor_Name(ExtEditor kind);

// The path the editor of kind is to open for an item's file name, or empty
// when it starts on a new file. A name without any folder lies in the
// current screen's data folder (Screen_Path(Cur_Screen)), as does a
// relative path with folders (the started program runs elsewhere); a name
// whose ending is not one of the kind's (picture: GIF, JPG, BMP; text:
// TXT; word processor: DOCX, .DOC, .RTF; spreadsheet: XLSX, .XLS, .XLA,
// .XLM, .XLT, .XLL; presentation: PPTX, .PPT, .PPS, .POT, .PRE; database:
// .MDB, .ADP, .MDW, .MDA, .MDE; any case) is dropped.
QString ExtEditor_FilePath(ExtEditor kind, const QString &file);
// The item's file name with the folder put in front, before the ending test.
QString ExtEditor_FullName(const QString &file);

// The current item's file (FilePath of item Cur_File of window Cur_Win of
// page Cur_Page of screen Cur_Screen), the first one of a list of files;
// empty when there is no such item.
QString ExtEditor_ItemFile();

// The program and its arguments for the picture or text editor on path:
// the key's program and options, then path as one argument. Empty for the
// other kinds.
QStringList ExtEditor_Command(ExtEditor kind, const QString &path);

// The new file of the picture or text editor in the program folder: the
// black 24-bit "Noname.bmp" of size (at least 1 × 1), or the empty
// "Noname.txt"; replaced when it exists. Its path, or empty when it could
// not be made (the reason in *error: texts 30173, 30174).
QString ExtEditor_Noname(ExtEditor kind, QSize size, QString *error = nullptr);

// The page of the word processor for a window of winWidth × winHeight
// pixels and its item's FileInfo: the scale s = 100 / columns 57-59 (100
// when that is not above 0), W and H the window's size times s rounded
// (halves to even), 96 pixels to the inch. The width is set for a new
// document and for an item whose column 51 is "1"; the height always,
// at least 0.26 cm.
struct WordPage {
    bool setWidth = false;
    double widthCm = 0;
    double heightCm = 0;
};
WordPage MyWord_Page(int winWidth, int winHeight, const QString &fileInfo, bool newDocument);

// Opens file (an item's file name, empty for a new file) in the editor of
// kind. Reports its failures through the program's message box (text 1 as
// title, the warning icon): a file that is not there or not a file (text
// 221 and the path), a program that did not start (30172), a new file that
// could not be written (30173, 30174). The item and the layout are never
// changed.
void ExtEditor_Open(ExtEditor kind, const QString &file);

inline void MyPicture_List(const QString &file)
{
    ExtEditor_Open(ExtEditor::Picture, file);
}
inline void MyText_List(const QString &file)
{
    ExtEditor_Open(ExtEditor::Text, file);
}
inline void MyWord_List(const QString &file)
{
    ExtEditor_Open(ExtEditor::Word, file);
}
inline void MyExcel_List(const QString &file)
{
    ExtEditor_Open(ExtEditor::Excel, file);
}
inline void MyPoint_List(const QString &file)
{
    ExtEditor_Open(ExtEditor::Point, file);
}
inline void MyAccess_List(const QString &file)
{
    ExtEditor_Open(ExtEditor::Access, file);
}

} // namespace qm::mainwin
