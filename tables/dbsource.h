#pragma once
// The database source of database items (kind "16") and of tables filled
// from a database (kind "14"): the DbSource string kept in the item's
// FilePath, the source variables shared by the renderer and both table
// editors, and the logic of the editors' database tab (Data_Open,
// Data_Table, Data_Run, Data_List and the tab's buttons) without windows:
// the tab's controls are the fields of a DbTab that the window mirrors.

#include "layout/layoutmodel.h"
#include "tables/adodb.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace qm {

// The four parts of a DbSource: connection string, character 1, query text,
// character 2, database file, character 3, table name, character 4.
struct DbSourceParts {
    QString connect;
    QString sql;
    QString file;
    QString table;
};

// The DbSource text of the parts (written without escapes).
QString DbSource_Compose(const DbSourceParts &parts);

// Splits a FilePath as the renderer does. Returns false when it holds no
// source (no character 1, or no character 2 behind it); connect (and sql when
// there is a character 1) are set whatever the result; file and table are
// set only from parts that are not empty, so an empty part leaves the value
// as it was.
bool DbSource_Split(const QString &filePath, DbSourceParts &parts);

// The database source variables (reached through qm::ctx()).
struct DbSourceState {
    std::unique_ptr<db::Connection> Db_Conn; // released and created anew before every open
    std::unique_ptr<db::Recordset> Db_Rs;    // the query opened last
    QString Db_Connect;                      // connection string (part 1)
    QString Db_Sql;                          // query text (part 2)
    QString Db_File;                         // database file (part 3), empty for a data-link source
    QString Db_Table;                        // table name (part 4)
    int16_t Db_Option = 0;                   // 0 Access file, 1 ODBC source (FileInfo column 39)
    int32_t Db_Rows = 10;                    // record count + 1 as the renderer opened it last
    // How the database editor's next Data_List lays the item's table out:
    // 0 (after start) anew unless the table already has the query's column
    // count, 1 keeping titles and formats, -1 (after a confirmed clear
    // table) anew.
    int16_t Db_KeepLayout = 0;
};

DbSourceState &dbSource();

// A part of a source without control characters (characters 1 to 4 end the
// parts); lineBreaks keeps tab, CR and LF (a query's lines).
QString Db_CleanPart(const QString &part, bool lineBreaks);

// A field or table name as the choose-fields query writes it: a plain
// identifier (letters, digits, "_", not starting with a digit) as it is,
// any other in brackets ("Order Details" is [Order Details]).
QString Db_QuoteName(const QString &name);

// The Jet connection string the file choice writes for an Access file.
QString Db_JetConnect(const QString &file);

// The controls of the database tab and what the tab needs of its editor.
struct DbTab {
    bool databaseEditor = true; // QM_Opt_ToolsAccess (kind "16"); false: QM_Opt_ToolsTable (kind "14")

    QString TextFilePlay;                 // connection string box
    QString RichTextPlay;                 // query box
    QStringList ComboPlay;                // table list
    int ComboIndex = -1;                  // table shown, -1 none
    QStringList ListPlay;                 // field list
    std::vector<bool> ListTicks;          // the fields' ticks
    int16_t OptPlay = 0;                  // source kind shown
    QString FrameList;                    // caption of the source frame
    QString SSpPageNo, LabPageNo, SspSum; // record total, record total on the grid, page panel
    std::array<QString, 2> TextNum;       // rows and columns of the property tab
    int16_t CurrentPage = 1;              // the editor's current page

    // Shows a trapped failure (the plain modal box, exclamation icon, title
    // text 1); unset: not shown.
    std::function<void(const QString &text)> showError;
    // The database editor's table builder (mode 0 new layout, 2 resize);
    // unset: the table editors' builder on the current item (which draws
    // it, and the drawing sets Db_Rows and the page count).
    std::function<void(int16_t mode)> PlayFileTable_Init;
};

// The connection box as the window shows it: the passwords masked. The
// window shows this text, never TextFilePlay itself; what the operator
// types comes back through Data_ConnectEdited, where a password still shown
// as "***" keeps the value it stood for.
QString Data_ConnectShown(const DbTab &tab);
void Data_ConnectEdited(DbTab &tab, const QString &shown);

// The database tab's members. Each trapping one shows a failure through
// showError and ends; Data_Run has no trap and throws db::DbError.
void Data_Open(DbTab &tab);
void Data_Table(DbTab &tab);
void Data_Run(DbTab &tab);
void Data_List(DbTab &tab);

// The table choice: index is the index of the table combo among the tab's
// combos (only the first, 0, has this handler); the chosen table is
// ComboIndex.
void Data_ComboClick(DbTab &tab, int index);
// The tool bar: 1 choose fields, 2 tick all or none, 5 run, 7 clear the condition.
void Data_ToolbarClick(DbTab &tab, int button);
// The source kind: stored in FileInfo column 39 (by both editors, so that a
// table item keeps it too).
void Data_OptionClick(DbTab &tab, int16_t index);
// Clear table, after the operator confirmed.
void Data_ClearTable(DbTab &tab);

// Loads the tab for an item after the drawing split its source: the source
// kind from FileInfo column 39, empty table and field lists, the connection
// and query boxes, the record total and the frame caption. An item whose
// FilePath holds no source empties the source variables first.
void Data_Load(DbTab &tab, const ItemTexts &item);

} // namespace qm
