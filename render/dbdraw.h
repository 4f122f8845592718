#pragma once
// Database grid items (kind "16"): the records a query returns from an
// Access file or an ODBC source, drawn as the rows of a grid under the
// column names typed in the database editor, page by page. The grid is laid
// out and drawn with the steps of the table drawing (render/tabledraw.h);
// what is particular here is the source, the rows (the names row, then one
// record a row), the four row heights (title, first row, even rows, odd
// rows) and the three rows of formats. A grid may have more fixed rows than
// the names row: the second and third take heights 2 and 3, any further one
// the default height, and the records follow the last of them.
//
// The source is read at every draw: the connection opens, the query runs,
// the page's records are read by their absolute position, and the
// connection closes at the end of the draw (the editor's grid keeps it open
// for the redraw that follows it). A connection or query that fails is
// written once to the run log and kept as the item's source failure; the
// grid keeps its names row and nine empty rows, and while the screen does
// not play (the editor's canvas and grid) the failure is written over them.
// A query whose records were cut at the record set's cap draws the records
// kept; the cut is written once to the run log, kept for the item, and
// shown on a band at the foot of the item while the screen does not play.
//
// Table items (kind "14") with their database flag take the first record's
// values into the screen's data values (Table_DbSource, the table drawing's
// database source).

#include "render/tabledraw.h"
#include "tables/adodb.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>

namespace qm {

// The database variables of the table and database drawings (reached
// through qm::ctx()).
struct DbDrawState {
    QString Table_DbConnect, Table_DbSql, Table_DbFile, Table_DbTable; // the item's DbSource
    int16_t Table_DbKind = 0;     // FileInfo column 39: 0 Access file, 1 ODBC source
    int16_t Table_DbOpen = 0;     // 0 no record set, 1 open with a current record, 2 past the last
    int32_t Table_DbRecords = 10; // record count + 1
    int32_t Table_DbFields = 0;   // field count of the record set opened last (0: none)
    std::unique_ptr<db::Connection> Table_DbConnection;
    std::unique_ptr<db::Recordset> Table_DbRecordset;

    // The source failure of each item (screen, page, window, item) as it was
    // reported last; a draw that opens the source clears it.
    std::map<std::tuple<int16_t, int16_t, int16_t, int16_t>, QString> Db_ItemError;
    // The note of each item whose records were cut at the record set's cap
    // (db::AdoState::Db_RowCap), as it was reported last; a draw that reads
    // the whole query, or fails, clears it.
    std::map<std::tuple<int16_t, int16_t, int16_t, int16_t>, QString> Db_ItemCutNote;
};

DbDrawState &dbDraw();

// The source failure of an item, empty when its source opened at its last draw.
QString Db_ItemFailure(int16_t screen, int16_t page, int16_t window, int16_t item);
// The note of an item whose last draw showed only the first records of its
// query (the others cut at the record set's cap), empty when it showed all.
QString Db_ItemCut(int16_t screen, int16_t page, int16_t window, int16_t item);

// The table drawing's database source of a table item whose content column
// 30 is "1": opens its DbSource and hands the first record's fields 1 to 100
// to the screen's data values (a Null field as the empty text).
void Table_DbSource(TableDrawCall &call);

} // namespace qm

// Draws a database item. Modes as the table item's: -1 the item closes (and
// its connection); 0 and 3 the window's container (after the editor's grid
// refresh when Table_Changed is -1, whose record set it then draws from);
// 1 the window's inner picture; 10 the database editor's grid (the names row
// and two records; the connection stays open); any other the container.
void QM_Program_Item_Database(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item,
                              int16_t &mode);
