#pragma once
// The main configuration "qmconfig.cfg" in the program folder and the
// configuration records that hold it in memory: one ScreenRecord per display
// screen and the fixed-column setting texts (OptionString, Opt_ModeString,
// Opt_ModeText, Opt_ScreenText, Opt_ColorText, Opt_PlaceText, Opt_Text6,
// Opt_String6). The start-up reads the file once, the shut-down writes it
// whole; dialogs change single columns of the texts in between
// (mainwin/columns.h).
//
// File lines of the current form (version "NOVK QMPLAY 0008.70"):
//   1  Sys_ProductLine, Sys_VersionText
//   2  Opt_ModeString (300 columns), Opt_ModeText
//   3  OptionString (400 columns)
//   4  Opt_ScreenText (100 columns), Sys_FileName
//   5  Opt_ColorText (50 columns or more), Opt_PlaceText (50 columns, then
//      the queue-calling console's INI source, kept whole)
//   6  Opt_Text6 (50 columns), Opt_String6, eight empty fields
//   then two lines per screen: (a) name, ScreenInfo (200 columns);
//   (b) file 1, file 2, file 3.
// Files before "NOVK QMPLAY 0008.30" are single-screen files; files before
// "NOVK QMPLAY 0008.61" keep the screen rectangle in four-digit fields; files
// before "NOVK QMPLAY 0008.70" have no line 6. The writer always writes the
// current form.
//
// A file that exists but cannot be read completely (damaged, truncated, not
// readable, far too large) is reported once and marks the configuration as
// not to be written: the program runs on what was read and the defaults, and
// the exit leaves the file as it is, so that nothing the operator may still
// repair is overwritten. A missing file is reported too, but the exit then
// writes a complete new one. Stored paths (the layout documents, the files of
// a screen) are kept as they were read, Windows separators included; their
// users resolve them (platform/paths.h).
//
// The screen count, the current screen, the current document Sys_FileName,
// the product and version texts and Doc_ScreenText are the layout's
// (layout/layoutmodel.h); the reader and writer use them there.

#include "layout/layoutmodel.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <cstdint>

namespace qm::mainwin {

// Widths of the fixed-column texts.
constexpr int OptionString_Width = 400;
constexpr int Opt_ModeString_Width = 300;
constexpr int Opt_ModeText_Width = 100;
constexpr int Opt_ScreenText_Width = 100;
constexpr int Opt_ColorText_Width = 50; // at least; a picture list may follow
constexpr int Opt_PlaceText_Width = 50;
constexpr int Opt_Text6_Width = 50;
constexpr int ScreenInfo_Width = 200;

// One display screen.
struct ScreenRecord {
    QString Name; // shown as "n." + name in the screen lists
    QString ScreenInfo = QString(
        ScreenInfo_Width, u' '); // 1-6 left, 7-12 top, 13-18 width, 19-24 height, 25 "1" disabled, 54-57 zoom
    QString File1;               // layout document (every work mode but 9)
    QString File2;               // stage-text page file (work mode 9)
    QString File3;               // kept unchanged
    int32_t Left = 0, Top = 0, Width = 0, Height = 0; // rectangle in pixels, from ScreenInfo at start-up
};

// Result of writing the configuration.
enum class CfgWrite { Written, Skipped, Failed };

// Module state of the main configuration.
struct ConfigState {
    // Records of the file.
    QList<ScreenRecord> Screen_Rec = QList<ScreenRecord>(Max_Screen + 1); // screens used from 1
    QString OptionString = QString(OptionString_Width, u' ');             // Opt_String: the options
    QString Opt_ModeString = QString(Opt_ModeString_Width, u' ');         // brightness, LED link, serial jobs
    QString Opt_ModeText; // log manager view: 100 columns, then char 1, caption, char 1
    QString Opt_ScreenText =
        QString(Opt_ScreenText_Width, u' '); // 1-5 screen count, 6-10 current screen, 11 USB export mode
    QString Opt_ColorText;                   // workspace background; pictures from column 51
    QString Opt_PlaceText = QString(Opt_PlaceText_Width, u' '); // queue-calling console place
    QString Opt_Text6 = QString(Opt_Text6_Width, u' ');         // kept unchanged
    QString Opt_String6;                                        // kept unchanged

    // Single-screen files (before 0008.30): the rectangle of their line 2.
    int32_t Cur_ScreenLeft = 0, Cur_ScreenTop = 0, Cur_ScreenWidth = 0, Cur_ScreenHeight = 0;

    // Reading.
    QString Cfg_Version;          // version text of the file read; empty without a file
    int16_t Cfg_Read = 0;         // 1 once the file was read completely
    int16_t Cfg_NoWrite = 0;      // 1: the file could not be read completely; the exit leaves it alone
    int16_t Cfg_InfoSixDigit = 0; // 1 once every ScreenInfo holds six-digit rectangle fields

    // Options taken from the texts at start-up (QM_Config_Options_Apply).
    std::array<int16_t, 21> Opt_AutoPlay{}; // per work mode: play automatically at start (column 1)
    std::array<int16_t, 21> Opt_RunWin{};   // per work mode: start with Windows (column 121, element 1)
    int16_t Opt_TopMost = 0;                // 2
    int16_t Opt_NoInsert = 0;               // 3
    int16_t Opt_EditLock = 0;               // 5
    int16_t Opt_HidePlayer = 0;             // 6
    int16_t Opt_BackPlay = 0;               // 17
    int16_t Opt_Log = 0;                    // 18
    int16_t Opt_Power = 0;                  // 64
    int16_t Opt_UserLevel = 2;              // 120; 2 (standard) until the options are read
    int16_t Opt_ModeLayout = 0;             // 124
    int16_t Opt_UdiskPlay = 0;              // 126
    int32_t Opt_PageCheck = 0;              // 178-180: seconds before the pointer hides
    int32_t Opt_PageCheck2 = 0;             // 181-184: seconds before remembered passwords are forgotten
    std::array<int16_t, 4> Opt_PassAsk{};   // 190-193: at start, exit, play and stop, idle
    std::array<int32_t, 4> Opt_PlayLeft{};  // 0 play bar, 1 notice manager, 2 queue-calling console (pixels)
    std::array<int32_t, 4> Opt_PlayTop{};
    std::array<int16_t, 4> Opt_PlayShow{}; // 2: the queue-calling console was shown
    int32_t Opt_DialogLeft = 0;            // place of the item property dialogs (twips)
    int32_t Opt_DialogTop = 0;
    int16_t Opt_BrightMode = 1;   // Opt_ModeString 11; 1 until read
    int16_t Opt_HardwareLink = 0; // Opt_ModeString 200
};

ConfigState &cfg();

// Sys_AppPath + "qmconfig.cfg".
QString QM_Config_FileName();

// Reads the configuration (start-up). Any failure shows the message box with
// the reason, CR LF and the file's path, title text 223 and the stop icon;
// what was read before the failure stays, the rest keeps its start value.
// Returns true when the file was read completely. An empty path reads
// QM_Config_FileName().
bool QM_Config_Read(const QString &path = QString());
// The same for the bytes of a file already read; path names it in the message.
bool QM_Config_ReadBytes(const QByteArray &bytes, const QString &path);

// Takes every screen's rectangle from its ScreenInfo (after the screen list
// exists). A width or height below 1 becomes half the desktop's, written back
// into ScreenInfo. Four-digit rectangles of older files are rewritten as
// six-digit fields, so that the file written at exit reads back the same.
void QM_Config_Screens_Place(int32_t desktopWidth, int32_t desktopHeight);

// Applies the option texts to their variables (start-up): the automatic-play
// switch of work mode `workMode`, the switches and places, the defaults
// "005" and "1800", the tool-bar columns 122-123 forced to "11" when the
// customer variant hides the tool bars, the password switches, the
// brightness mode, the padded Opt_ModeText, Doc_ScreenText and the place of
// the item property dialogs (desktop size in pixels).
void QM_Config_Options_Apply(int32_t workMode, bool variantHidesToolbars, int32_t desktopWidth,
                             int32_t desktopHeight);

// Writes the whole configuration in the current form through a save file, so
// that a failure leaves the old file intact. Opt_ScreenText 1-10 receive the
// screen count and the current screen first, so that the file always names as
// many screens as it holds. Skipped (nothing written) while Cfg_NoWrite is 1.
// error receives the reason of a failure. An empty path writes
// QM_Config_FileName().
CfgWrite QM_Config_Write(const QString &path = QString(), QString *error = nullptr);

// The bytes QM_Config_Write would write.
QByteArray QM_Config_Bytes();

} // namespace qm::mainwin
