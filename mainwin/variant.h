#pragma once
// The customer variant of a program folder ("qmname.cfg", never written by
// the system) and the program titles built from it and the settings INI.
//
// qmname.cfg is a quoted-field file like the main configuration: line 1 a
// title text (not used), line 2 the code string and a second text (not used).
// Columns of the code string (1-based; a column beyond its end reads 0):
//   5 "*", 6-7  Sys_GeneralName      11-12  Sys_Variant (in SysGlobals)
//   14 Sys_NoCredits   16 Sys_NoWebLink   18 Sys_NoHelp   20 Sys_NoAbout
//   19, 25, 34, 35, 36, 37, 38  Sys_VariantFlags 0 to 6
//   27, 28, 29  Sys_ConsoleLevels 0 to 2     33 "1"  Sys_NoUserLevels
// A missing file is the normal case: everything stays 0 and nothing is
// said. A file that is there but cannot be read (short, damaged, not
// readable) is reported once with text 223 and then also leaves every value 0.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

namespace qm::mainwin {

// The build date behind the version-date label (text 9906).
QString Sys_BuildDate(); // " 2021.01.09"

// Module state of the customer variant and the titles.
struct VariantState {
    // From qmname.cfg (all 0 without the file).
    int16_t Sys_GeneralName = 0;  // non-zero: the general short name (text 9903)
    int16_t Sys_NoCredits = 0;    // 0: the credits line ends the status-bar text
    int16_t Sys_NoWebLink = 0;    // 1: no maker's web address in the about box and update window
    int16_t Sys_NoHelp = 0;       // 1: Help entry disabled
    int16_t Sys_NoAbout = 0;      // 1: About entry and the about picture disabled
    int16_t Sys_NoUserLevels = 0; // 1: the user-level menu entries disabled
    std::array<int16_t, 21> Sys_VariantFlags{}; // switches 0 to 6 (columns 19, 25, 34 to 38)
    std::array<int16_t, 3> Sys_ConsoleLevels{}; // 1 live-broadcast, 2 stage-text console levels
    int16_t Name_Read = 0;                      // 1 once qmname.cfg was read completely

    // Titles (SYS_NameQM_List).
    QString Sys_DateText;    // version-date text: text 9906 + Sys_BuildDate (set with the captions)
    QString Sys_ShortName;   // short product name; also the play bar's caption
    QString Sys_Title;       // program title: captions of question boxes, about box, help
    QString Sys_CaptionHead; // head of the main window caption (+ Sys_FileName)
    QString Sys_Marquee;     // scrolling status-bar text, turned by the system timer
};

VariantState &variant();

// Sys_AppPath + "qmname.cfg".
QString QM_Name_FileName();

// Reads the customer-variant file into VariantState and Sys_Variant
// (start-up, after the paths and before the splash). Returns true when the
// file was read; a missing file gives false without a message. An empty path
// reads QM_Name_FileName().
bool QM__MDI_Name_Cfg_Read(const QString &path = QString());
// The same for the bytes of a file already read; path names it in the message.
bool QM__MDI_Name_Cfg_ReadBytes(const QByteArray &bytes, const QString &path);

// Sets Sys_DateText for the current language (text 9906 + Sys_BuildDate).
void QM__MDI_DateText_Set();

// Builds Sys_ShortName, Sys_Title, Sys_CaptionHead and Sys_Marquee from
// section "About" of the settings INI (keys Sys_LangKey + "List3", "List4",
// "Name1") and the customer variant (start-up, and again after a language
// switch). The recent-files menu that follows is the window's.
void SYS_NameQM_List();

// The main window caption: Sys_CaptionHead followed by the current document.
QString QM__MDI_Caption();

// True when the variant keeps the short titles (no brackets, no text 2).
bool QM_Variant_ShortTitles(int32_t variantNo);

} // namespace qm::mainwin
