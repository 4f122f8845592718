/*
 * Builds the main window's menus from the static table kTree and then runs them by array name and
 * entry number. The constructor turns each row into a QAction, files it in arrays_ and, for rows
 * without a submenu, links the click to the one handler the array has in handlers_. Later state
 * changes and queries on an entry go through entry(), which checks name and number. Texts_Apply
 * comes after construction, sets the captions by text number and then applies kFixed; it can run
 * again for another language. Separately, Menu_DateTimeTool works out which program sets the
 * clock.
 */
#include "mainwin/menus.h"

#include "platform/context.h"
#include "platform/ini.h"
#include "services/lang.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <stdexcept>

namespace qm::mainwin {

namespace {

// Every array, entry by entry, with the number of its text.
constexpr MenuEntryDef kTree[] = {
    {"CM_MENU", 0, 101, "I_FILE", 0},
    {"CM_MENU", 1, 102, "I_EDIT", 0},
    {"CM_MENU", 2, 103, "I_TOOLS", 0},
    {"CM_MENU", 3, 104, "I_SYS", 0},
    {"CM_MENU", 4, 105, "I_HELP", 0},
    {"CM_MENU", 5, 139, "I_OPT_MODE", 0},
    {"CM_MENU", 6, 145, "I_WIN_LIST", 0},
    {"CM_MENU", 7, 177, "I_PLAY", 0},
    {"CM_MENU", 8, 1201, "I_EDIT_ADD", 0},
    {"CM_MENU", 9, 1200, "I_EDIT_IN", 0},
    {"CM_MENU", 10, 0, nullptr, Init_Hidden},
    {"CM_TABLE", 0, 0, "IDD_FILE_TABLE", Init_Hidden},
    {"I_FILE", 0, 106, nullptr, 0},
    {"I_FILE", 1, 107, nullptr, 0},
    {"I_FILE", 2, 108, nullptr, 0},
    {"I_FILE", 3, 254, nullptr, 0},
    {"I_FILE", 4, Text_Separator, nullptr, 0},
    {"I_FILE", 5, 3320, nullptr, 0},
    {"I_FILE", 6, 0, nullptr, 0},
    {"I_FILE", 7, 0, nullptr, 0},
    {"I_FILE", 8, Text_Separator, nullptr, 0},
    {"I_FILE", 9, 79, nullptr, 0},
    {"I_FILE", 10, 80, nullptr, 0},
    {"I_FILE", 11, 83, "I_FILE_Memo", 0},
    {"I_FILE", 12, Text_Separator, nullptr, 0},
    {"I_FILE", 13, 109, nullptr, 0},
    {"I_FILE_Memo", 0, 0, nullptr, 0},
    {"I_FILE_Memo", 1, 0, nullptr, 0},
    {"I_FILE_Memo", 2, 0, nullptr, 0},
    {"I_FILE_Memo", 3, 0, nullptr, 0},
    {"I_FILE_Memo", 4, 0, nullptr, 0},
    {"I_FILE_Memo", 5, 0, nullptr, 0},
    {"I_FILE_Memo", 6, 0, nullptr, 0},
    {"I_FILE_Memo", 7, 0, nullptr, 0},
    {"I_FILE_Memo", 8, 0, nullptr, 0},
    {"I_FILE_Memo", 9, 84, nullptr, 0},
    {"I_EDIT", 0, 110, nullptr, 0},
    {"I_EDIT", 1, 111, nullptr, 0},
    {"I_EDIT", 2, 120, "I_EDIT_TOOLS", 0},
    {"I_EDIT", 3, 402, nullptr, 0},
    {"I_EDIT", 4, 403, nullptr, 0},
    {"I_EDIT", 5, 404, nullptr, 0},
    {"I_EDIT", 6, Text_Separator, nullptr, 0},
    {"I_EDIT", 7, 400, nullptr, 0},
    {"I_EDIT", 8, 140, "I_EDIT_Page", 0},
    {"I_EDIT", 9, Text_Separator, nullptr, 0},
    {"I_EDIT", 10, 114, nullptr, 0},
    {"I_EDIT", 11, 554, nullptr, 0},
    {"I_EDIT", 12, 2011, nullptr, 0},
    {"I_EDIT", 13, 70, "I_EDIT_Show", 0},
    {"I_EDIT_TOOLS", 0, 200, nullptr, 0},
    {"I_EDIT_TOOLS", 1, 201, nullptr, 0},
    {"I_EDIT_TOOLS", 2, 202, nullptr, 0},
    {"I_EDIT_TOOLS", 3, 203, nullptr, 0},
    {"I_EDIT_TOOLS", 4, 204, nullptr, 0},
    {"I_EDIT_TOOLS", 5, 205, nullptr, 0},
    {"I_EDIT_TOOLS", 6, 206, nullptr, 0},
    {"I_EDIT_TOOLS", 7, 207, nullptr, 0},
    {"I_EDIT_TOOLS", 8, 208, nullptr, 0},
    {"I_EDIT_TOOLS", 9, 209, nullptr, 0},
    {"I_EDIT_TOOLS", 10, 210, nullptr, 0},
    {"I_EDIT_TOOLS", 11, 450, nullptr, 0},
    {"I_EDIT_TOOLS", 12, 451, nullptr, 0},
    {"I_EDIT_TOOLS", 13, 452, nullptr, 0},
    {"I_EDIT_TOOLS", 14, 453, nullptr, 0},
    {"I_EDIT_TOOLS", 15, 454, nullptr, 0},
    {"I_EDIT_TOOLS", 16, 963, nullptr, 0},
    {"I_EDIT_TOOLS", 17, 456, nullptr, 0},
    {"I_EDIT_TOOLS", 18, 458, nullptr, 0},
    {"I_EDIT_TOOLS", 19, 460, nullptr, 0},
    {"I_EDIT_Page", 0, 2720, nullptr, 0},
    {"I_EDIT_Page", 1, Text_Separator, nullptr, 0},
    {"I_EDIT_Page", 2, 564, nullptr, 0},
    {"I_EDIT_Page", 3, 565, nullptr, 0},
    {"I_EDIT_Page", 4, 566, nullptr, 0},
    {"I_EDIT_Show", 0, 71, nullptr, Init_Checked},
    {"I_EDIT_Show", 1, 72, nullptr, Init_Checked},
    {"I_TOOLS", 0, 115, nullptr, 0},
    {"I_TOOLS", 1, 3300, nullptr, 0},
    {"I_TOOLS", 2, Text_Separator, nullptr, 0},
    {"I_TOOLS", 3, 116, nullptr, 0},
    {"I_TOOLS", 4, 1760, nullptr, 0},
    {"I_TOOLS", 5, 3307, nullptr, 0},
    {"I_TOOLS", 6, 3308, nullptr, 0},
    {"I_TOOLS", 7, Text_Separator, nullptr, 0},
    {"I_TOOLS", 8, 117, nullptr, 0},
    {"I_TOOLS", 9, 118, nullptr, 0},
    {"I_TOOLS", 10, 119, nullptr, 0},
    {"I_TOOLS", 11, 122, nullptr, 0},
    {"I_TOOLS", 12, 250, "I_TOOLS_Point", 0},
    {"I_TOOLS", 13, 121, nullptr, 0},
    {"I_TOOLS_Point", 0, 251, nullptr, 0},
    {"I_TOOLS_Point", 1, Text_Separator, nullptr, 0},
    {"I_TOOLS_Point", 2, 252, nullptr, 0},
    {"I_SYS", 0, 123, nullptr, 0},
    {"I_SYS", 1, 124, "I_SYS_Play", 0},
    {"I_SYS", 2, Text_Separator, nullptr, 0},
    {"I_SYS", 3, 130, nullptr, 0},
    {"I_SYS", 4, 131, nullptr, 0},
    {"I_SYS", 5, 132, nullptr, 0},
    {"I_SYS", 6, Text_Separator, nullptr, 0},
    {"I_SYS", 7, 133, nullptr, 0},
    {"I_SYS", 8, 0, nullptr, 0},
    {"I_SYS", 9, 255, "I_SYS_Use", 0},
    {"I_SYS", 10, 3200, nullptr, 0},
    {"I_SYS", 11, 3203, "I_SYS_Pass", 0},
    {"I_SYS", 12, Text_Separator, nullptr, 0},
    {"I_SYS", 13, 262, nullptr, 0},
    {"I_SYS", 14, 2401, nullptr, 0},
    {"I_SYS", 15, 77, nullptr, 0},
    {"I_SYS_Play", 0, 125, nullptr, 0},
    {"I_SYS_Play", 1, 126, nullptr, 0},
    {"I_SYS_Play", 2, 128, nullptr, 0},
    {"I_SYS_Play", 3, 241, nullptr, 0},
    {"I_SYS_Play", 4, Text_Separator, nullptr, 0},
    {"I_SYS_Play", 5, 127, nullptr, 0},
    {"I_SYS_Play", 6, 1580, nullptr, 0},
    {"I_SYS_Play", 7, Text_Separator, nullptr, 0},
    {"I_SYS_Play", 8, 129, nullptr, 0},
    {"I_SYS_Use", 0, 256, nullptr, 0},
    {"I_SYS_Use", 1, 257, nullptr, 0},
    {"I_SYS_Use", 2, 258, nullptr, 0},
    {"I_SYS_Use", 3, 259, nullptr, 0},
    {"I_SYS_Pass", 0, 3204, nullptr, 0},
    {"I_SYS_Pass", 1, 3205, nullptr, 0},
    {"I_SYS_Pass", 2, 3206, nullptr, 0},
    {"I_SYS_Pass", 3, 3207, nullptr, 0},
    {"I_SYS_Pass", 4, 3208, nullptr, 0},
    {"I_SYS_Pass", 5, 3209, nullptr, 0},
    {"I_HELP", 0, 135, nullptr, 0},
    {"I_HELP", 1, 136, nullptr, 0},
    {"I_HELP", 2, Text_Separator, nullptr, 0},
    {"I_HELP", 3, 81, "I_HELP_Language", 0},
    {"I_HELP", 4, Text_Separator, nullptr, 0},
    {"I_HELP", 5, 82, nullptr, 0},
    {"I_HELP", 6, 78, nullptr, 0},
    {"I_HELP", 7, 134, nullptr, 0},
    {"I_HELP", 8, 2615, nullptr, 0},
    {"I_HELP_Language", 0, 85, nullptr, 0},
    {"I_HELP_Language", 1, 86, nullptr, 0},
    {"I_HELP_Language", 2, 87, nullptr, 0},
    {"I_HELP_Language", 3, 88, nullptr, 0},
    {"I_HELP_Language", 4, 0, nullptr, 0},
    {"I_HELP_Language", 5, 0, nullptr, 0},
    {"I_HELP_Language", 6, 0, nullptr, 0},
    {"I_OPT_MODE", 0, 400, nullptr, 0},
    {"I_OPT_MODE", 1, 140, nullptr, 0},
    {"I_OPT_MODE", 2, Text_Separator, nullptr, 0},
    {"I_OPT_MODE", 3, 142, nullptr, 0},
    {"I_OPT_MODE", 4, 143, nullptr, 0},
    {"I_OPT_MODE", 5, 144, nullptr, Init_Disabled},
    {"I_OPT_MODE", 6, Text_Separator, nullptr, 0},
    {"I_OPT_MODE", 7, 1901, nullptr, 0},
    {"I_OPT_MODE", 8, 2011, nullptr, 0},
    {"I_WIN_LIST", 0, 146, nullptr, 0},
    {"I_WIN_LIST", 1, 147, nullptr, 0},
    {"I_WIN_LIST", 2, 148, nullptr, 0},
    {"I_WIN_LIST", 3, Text_Separator, nullptr, 0},
    {"I_WIN_LIST", 4, 149, "I_WIN_Place", 0},
    {"I_WIN_LIST", 5, 162, "I_WIN_Size", 0},
    {"I_WIN_LIST", 6, 172, nullptr, 0},
    {"I_WIN_LIST", 7, Text_Separator, nullptr, 0},
    {"I_WIN_LIST", 8, 173, nullptr, 0},
    {"I_WIN_LIST", 9, 174, nullptr, 0},
    {"I_WIN_LIST", 10, 175, nullptr, Init_Disabled},
    {"I_WIN_LIST", 11, Text_Separator, nullptr, 0},
    {"I_WIN_LIST", 12, 400, nullptr, 0},
    {"I_WIN_LIST", 13, 140, nullptr, 0},
    {"I_WIN_Place", 0, 150, nullptr, 0},
    {"I_WIN_Place", 1, 151, nullptr, 0},
    {"I_WIN_Place", 2, Text_Separator, nullptr, 0},
    {"I_WIN_Place", 3, 152, nullptr, 0},
    {"I_WIN_Place", 4, 153, nullptr, 0},
    {"I_WIN_Place", 5, 154, nullptr, 0},
    {"I_WIN_Place", 6, Text_Separator, nullptr, 0},
    {"I_WIN_Place", 7, 155, nullptr, 0},
    {"I_WIN_Place", 8, 156, nullptr, 0},
    {"I_WIN_Place", 9, 157, nullptr, 0},
    {"I_WIN_Place", 10, Text_Separator, nullptr, 0},
    {"I_WIN_Place", 11, 158, nullptr, 0},
    {"I_WIN_Place", 12, 159, nullptr, 0},
    {"I_WIN_Place", 13, 160, nullptr, 0},
    {"I_WIN_Place", 14, 161, nullptr, 0},
    {"I_WIN_Size", 0, 163, nullptr, 0},
    {"I_WIN_Size", 1, Text_Separator, nullptr, 0},
    {"I_WIN_Size", 2, 164, nullptr, 0},
    {"I_WIN_Size", 3, 165, nullptr, 0},
    {"I_WIN_Size", 4, 166, nullptr, 0},
    {"I_WIN_Size", 5, 167, nullptr, 0},
    {"I_WIN_Size", 6, Text_Separator, nullptr, 0},
    {"I_WIN_Size", 7, 168, nullptr, 0},
    {"I_WIN_Size", 8, 169, nullptr, 0},
    {"I_WIN_Size", 9, 170, nullptr, 0},
    {"I_WIN_Size", 10, 171, nullptr, 0},
    {"I_PLAY", 0, 178, nullptr, 0},
    {"I_PLAY", 1, 110, nullptr, 0},
    {"I_PLAY", 2, 111, nullptr, 0},
    {"I_PLAY", 3, Text_Separator, nullptr, 0},
    {"I_PLAY", 4, 179, nullptr, 0},
    {"I_PLAY", 5, 180, nullptr, 0},
    {"I_PLAY", 6, 2720, nullptr, 0},
    {"I_PLAY", 7, 103, "I_PLAY_Show", 0},
    {"I_PLAY", 8, 109, nullptr, 0},
    {"I_PLAY_Show", 0, 3300, nullptr, 0},
    {"I_PLAY_Show", 1, 614, nullptr, 0},
    {"I_PLAY_Show", 2, 116, nullptr, 0},
    {"I_PLAY_Show", 3, 0, nullptr, 0},
    {"I_PLAY_Show", 4, 0, nullptr, 0},
    {"I_PLAY_Show", 5, 0, nullptr, 0},
    {"I_EDIT_ADD", 0, 1202, nullptr, 0},
    {"I_EDIT_ADD", 1, 1203, nullptr, 0},
    {"I_EDIT_ADD", 2, 1204, nullptr, 0},
    {"I_EDIT_IN", 0, 1101, "I_EDIT_IN0", 0},
    {"I_EDIT_IN", 1, 1120, "I_EDIT_IN1", 0},
    {"I_EDIT_IN", 2, 1130, "I_EDIT_IN2", 0},
    {"I_EDIT_IN", 3, 1145, "I_EDIT_IN3", 0},
    {"I_EDIT_IN", 4, 1160, "I_EDIT_IN4", 0},
    {"I_EDIT_IN", 5, 1170, "I_EDIT_IN5", 0},
    {"I_EDIT_IN", 6, 1180, "I_EDIT_IN6", 0},
    {"I_EDIT_IN", 7, 1210, "I_EDIT_IN7", 0},
    {"I_EDIT_IN0", 0, 1102, nullptr, 0},
    {"I_EDIT_IN0", 1, 1103, nullptr, 0},
    {"I_EDIT_IN0", 2, 1104, nullptr, 0},
    {"I_EDIT_IN0", 3, 1105, "I_EDIT_IN0_IN0", 0},
    {"I_EDIT_IN0_IN0", 0, 1110, nullptr, 0},
    {"I_EDIT_IN0_IN0", 1, 1111, nullptr, 0},
    {"I_EDIT_IN0_IN0", 2, 1112, nullptr, 0},
    {"I_EDIT_IN0_IN0", 3, 1113, nullptr, 0},
    {"I_EDIT_IN0_IN0", 4, 1114, nullptr, 0},
    {"I_EDIT_IN0_IN0", 5, 1115, nullptr, 0},
    {"I_EDIT_IN0_IN0", 6, 1116, nullptr, 0},
    {"I_EDIT_IN1", 0, 1121, nullptr, 0},
    {"I_EDIT_IN1", 1, 1122, nullptr, 0},
    {"I_EDIT_IN1", 2, 1123, nullptr, 0},
    {"I_EDIT_IN1", 3, 1124, nullptr, 0},
    {"I_EDIT_IN2", 0, 1131, nullptr, 0},
    {"I_EDIT_IN2", 1, 1132, nullptr, 0},
    {"I_EDIT_IN2", 2, 1133, nullptr, 0},
    {"I_EDIT_IN2", 3, 1134, nullptr, 0},
    {"I_EDIT_IN2", 4, 1135, nullptr, 0},
    {"I_EDIT_IN2", 5, 1136, nullptr, 0},
    {"I_EDIT_IN2", 6, 1137, nullptr, 0},
    {"I_EDIT_IN2", 7, 1138, nullptr, 0},
    {"I_EDIT_IN2", 8, 1139, nullptr, 0},
    {"I_EDIT_IN2", 9, 1140, nullptr, 0},
    {"I_EDIT_IN2", 10, 1141, nullptr, 0},
    {"I_EDIT_IN2", 11, 1142, nullptr, 0},
    {"I_EDIT_IN3", 0, 1146, nullptr, 0},
    {"I_EDIT_IN3", 1, 1147, nullptr, 0},
    {"I_EDIT_IN3", 2, 1148, nullptr, 0},
    {"I_EDIT_IN3", 3, 1149, nullptr, 0},
    {"I_EDIT_IN3", 4, 1150, nullptr, 0},
    {"I_EDIT_IN3", 5, 1151, nullptr, 0},
    {"I_EDIT_IN3", 6, 1152, nullptr, 0},
    {"I_EDIT_IN3", 7, 1153, nullptr, 0},
    {"I_EDIT_IN3", 8, 1154, nullptr, 0},
    {"I_EDIT_IN3", 9, 1155, nullptr, 0},
    {"I_EDIT_IN3", 10, 1156, nullptr, 0},
    {"I_EDIT_IN3", 11, 1157, nullptr, 0},
    {"I_EDIT_IN4", 0, 1161, nullptr, 0},
    {"I_EDIT_IN4", 1, 1162, nullptr, 0},
    {"I_EDIT_IN4", 2, 1163, nullptr, 0},
    {"I_EDIT_IN4", 3, 1164, nullptr, 0},
    {"I_EDIT_IN4", 4, 1165, nullptr, 0},
    {"I_EDIT_IN4", 5, 1166, nullptr, 0},
    {"I_EDIT_IN4", 6, 1167, nullptr, 0},
    {"I_EDIT_IN4", 7, 1168, nullptr, 0},
    {"I_EDIT_IN5", 0, 1171, nullptr, 0},
    {"I_EDIT_IN5", 1, 1172, nullptr, 0},
    {"I_EDIT_IN5", 2, 1173, nullptr, 0},
    {"I_EDIT_IN5", 3, 1174, nullptr, 0},
    {"I_EDIT_IN5", 4, 1175, nullptr, 0},
    {"I_EDIT_IN5", 5, 1176, nullptr, 0},
    {"I_EDIT_IN5", 6, 1177, nullptr, 0},
    {"I_EDIT_IN5", 7, 1178, nullptr, 0},
    {"I_EDIT_IN6", 0, 1181, nullptr, 0},
    {"I_EDIT_IN6", 1, 1182, nullptr, 0},
    {"I_EDIT_IN6", 2, 1183, nullptr, 0},
    {"I_EDIT_IN6", 3, 1184, nullptr, 0},
    {"I_EDIT_IN6", 4, 1185, nullptr, 0},
    {"I_EDIT_IN6", 5, 1186, nullptr, 0},
    {"I_EDIT_IN6", 6, 1187, nullptr, 0},
    {"I_EDIT_IN6", 7, 1188, nullptr, 0},
    {"I_EDIT_IN6", 8, 1189, nullptr, 0},
    {"I_EDIT_IN6", 9, 1190, nullptr, 0},
    {"I_EDIT_IN7", 0, 1211, nullptr, 0},
    {"I_EDIT_IN7", 1, 1212, nullptr, 0},
    {"I_EDIT_IN7", 2, 0, nullptr, 0},
    {"I_EDIT_IN7", 3, 0, nullptr, 0},
    {"IDD_FILE_TABLE", 0, 1430, nullptr, 0},
    {"IDD_FILE_TABLE", 1, 1431, "IDD_FILE_TABLE_List", 0},
    {"IDD_FILE_TABLE", 2, 1432, "IDD_FILE_TABLE_Mode", 0},
    {"IDD_FILE_TABLE", 3, 0, "IDD_FILE_TABLE_Show", Init_Hidden},
    {"IDD_FILE_TABLE_List", 0, 1440, nullptr, 0},
    {"IDD_FILE_TABLE_List", 1, 1441, nullptr, 0},
    {"IDD_FILE_TABLE_List", 2, Text_Separator, nullptr, 0},
    {"IDD_FILE_TABLE_List", 3, 1442, nullptr, 0},
    {"IDD_FILE_TABLE_List", 4, 1443, nullptr, 0},
    {"IDD_FILE_TABLE_List", 5, 1444, nullptr, 0},
    {"IDD_FILE_TABLE_List", 6, 1445, nullptr, 0},
    {"IDD_FILE_TABLE_List", 7, Text_Separator, nullptr, 0},
    {"IDD_FILE_TABLE_List", 8, 1488, nullptr, 0},
    {"IDD_FILE_TABLE_List", 9, 1489, nullptr, 0},
    {"IDD_FILE_TABLE_List", 10, 1490, nullptr, 0},
    {"IDD_FILE_TABLE_Mode", 0, 1446, nullptr, 0},
    {"IDD_FILE_TABLE_Mode", 1, Text_Separator, nullptr, 0},
    {"IDD_FILE_TABLE_Mode", 2, 539, nullptr, 0},
    {"IDD_FILE_TABLE_Mode", 3, 540, nullptr, 0},
    {"IDD_FILE_TABLE_Mode", 4, 541, nullptr, 0},
    {"IDD_FILE_TABLE_Mode", 5, 542, nullptr, 0},
    {"IDD_FILE_TABLE_Mode", 6, 523, nullptr, 0},
    {"IDD_FILE_TABLE_Show", 0, 1491, nullptr, 0},
    {"IDD_FILE_TABLE_Show", 1, 1492, nullptr, 0},
    {"IDD_FILE_TABLE_Show", 2, Text_Separator, nullptr, 0},
    {"IDD_FILE_TABLE_Show", 3, 1493, nullptr, 0},
    {"IDD_FILE_TABLE_Show", 4, 1494, nullptr, 0},
    {"IDD_FILE_TABLE_Show", 5, 1495, nullptr, 0},
    {"IDD_FILE_TABLE_Show", 6, 1496, nullptr, 0},
};

// Each row covers the entries first to last inclusive, so {"I_SYS_Pass", 2, 5, true} hides entries
// 2, 3, 4 and 5 and leaves 0 and 1. The numbers are positions in kTree: inserting an entry there
// moves the ones after it, and the ranges here have to follow. Some of these entries, such as
// I_FILE 9 with text 79, still receive a caption and are hidden all the same.
constexpr MenuFixedState kFixed[] = {
    {"I_FILE", 6, 7, true},      {"I_FILE", 9, 9, true},         {"I_EDIT_TOOLS", 19, 19, true},
    {"I_TOOLS", 5, 6, true},     {"I_SYS", 8, 8, true},          {"I_SYS", 11, 11, true},
    {"I_SYS_Use", 3, 3, true},   {"I_SYS_Pass", 2, 5, true},     {"I_HELP_Language", 4, 6, true},
    {"I_PLAY_Show", 3, 5, true}, {"I_EDIT_ADD", 2, 2, true},     {"I_EDIT_IN7", 2, 3, true},
    {"I_HELP", 0, 0, false},     {"I_TOOLS_Point", 2, 2, false},
};

} // namespace

MenuHooks &menuHooks()
{
    // Returned by reference, so that whoever installs a hook writes into the context's own object
    // and not into a copy.
    return ctx().get<MenuHooks>();
}

QStringList Menu_DateTimeTool()
{
    // The value is trimmed before the test below, so a key holding only blanks counts as unset.
    const QString set = ini::getString(Lang_IniPlayPath(), QStringLiteral("Linux"),
                                       QStringLiteral("DateTimeTool"), QString(), 1024)
                            .trimmed();
    // The configured command wins over the list below and is returned as split, without a test
    // that its program exists. splitCommand keeps quoted parts together, so a program path with
    // spaces has to be quoted: "/opt/my tool/clock" -x gives two parts, the path and -x.
    if (!set.isEmpty())
        return QProcess::splitCommand(set);
    // The date and time settings of the usual desktops.
    const QStringList known[] = {
        {QStringLiteral("gnome-control-center"), QStringLiteral("datetime")},
        {QStringLiteral("kcmshell6"), QStringLiteral("kcm_clock")},
        {QStringLiteral("kcmshell5"), QStringLiteral("clock")},
        {QStringLiteral("time-admin")},
        {QStringLiteral("lxqt-config-datetime")},
    };
    // The order of the list is the order of preference, as the first program found ends the
    // search: with both kcmshell6 and kcmshell5 installed, the former is used.
    for (const QStringList &k : known) {
        // findExecutable searches PATH and returns an empty string when the name is not there.
        const QString found = QStandardPaths::findExecutable(k.first());
        if (!found.isEmpty()) {
            // The copy keeps the arguments and swaps the bare name for the path found: kcmshell5
            // with clock becomes, say, /usr/bin/kcmshell5 with clock.
            QStringList run = k;
            run.first() = found;
            return run;
        }
    }
    // The empty list stands for "no tool", so a caller has to test for it before taking the first
    // element as the program.
    return {};
}

std::span<const MenuEntryDef> Menu_Tree()
{
    // The span points into the constexpr table, which lasts as long as the program, so a caller
    // may keep it.
    return kTree;
}

// These ranges are applied by Texts_Apply and not by the constructor, so freshly built menus still
// show and enable these entries until the first captioning.
std::span<const MenuFixedState> Menu_Fixed()
{
    return kFixed;
}

// Walks kTree twice: first to create one empty QMenu per array, then to create the entries and
// hang them in. A single pass would not do, because row 0 of CM_MENU already names I_FILE, whose
// own rows come later. The menus and the plain actions are children of `owner`, as is this object,
// so Qt deletes them and no destructor is needed. `bar` must not be null.
Menus::Menus(QMenuBar *bar, QWidget *owner) : QObject(owner)
{
    // The pop-up menus first, so that an entry can hang its submenu on.
    for (const MenuEntryDef &d : kTree) {
        const QString name = QString::fromLatin1(d.array);
        // The two top arrays sit on the menu bar itself and get no QMenu, which is why menu()
        // gives nullptr for them. The contains() test keeps it to one menu per array, although the
        // name repeats on each of its rows.
        if (name != QLatin1String("CM_MENU") && name != QLatin1String("CM_TABLE") && !menus_.contains(name)) {
            auto *m = new QMenu(owner);
            m->setObjectName(name);
            menus_.insert(name, m);
        }
    }
    for (const MenuEntryDef &d : kTree) {
        const QString name = QString::fromLatin1(d.array);
        const bool top = name == QLatin1String("CM_MENU") || name == QLatin1String("CM_TABLE");
        QAction *a = nullptr;
        if (d.submenu) {
            // A submenu name needs rows of its own in kTree: value() gives null for a name without
            // any, and the next line dereferences the result.
            QMenu *sub = menus_.value(QString::fromLatin1(d.submenu));
            // The entry is the submenu's own menuAction(), so a caption or state set through
            // entry() acts on the submenu's title. It is not connected to click(), so opening a
            // submenu calls no handler.
            a = sub->menuAction();
            if (top)
                bar->addAction(a);
            else
                menus_.value(name)->addAction(a);
        } else {
            a = new QAction(owner);
            // A separator is a full action with a number of its own, which keeps the numbering
            // intact: in I_FILE the line is entry 4 and the command after it entry 5.
            if (d.text == Text_Separator)
                a->setSeparator(true);
            if (top)
                bar->addAction(a);
            else
                menus_.value(name)->addAction(a);
            const int16_t index = d.index;
            // With `this` as context, Qt drops the connection when the Menus object goes, so the
            // lambda cannot run on a dead one. Name and number are captured by value because the
            // loop's own variables are gone by the time of a click.
            connect(a, &QAction::triggered, this, [this, a, name, index](bool checked) {
                // Qt has already flipped a checkable action when it emits triggered, and `checked`
                // is the new state. Setting the opposite puts the old mark back: a marked entry
                // arrives here with false and is set to true again. setChecked() emits toggled and
                // not triggered, so no second click follows.
                if (a->isCheckable())
                    a->setChecked(!checked); // the handler decides about the mark
                // Called after the mark is restored, so a handler that asks isChecked() gets the
                // state from before the click.
                click(name, index);
            });
        }
        // Gives names such as I_FILE_0. On a submenu entry this names only the action; the QMenu
        // keeps the bare array name, which submenuOf() reads.
        a->setObjectName(name + QLatin1Char('_') + QString::number(d.index));
        // entry() looks up by position in this list and not by d.index. The rows of an array must
        // therefore stand in kTree in rising order from 0 without gaps, separators and hidden
        // entries included; a skipped number would make the entries after it answer to the wrong
        // one.
        arrays_[name].append(a);
        // The flags are single bits (1, 2, 4) and tested independently, so one row may combine
        // them: a value of 3 would hide and disable the entry.
        if (d.init & Init_Hidden)
            a->setVisible(false);
        if (d.init & Init_Disabled)
            a->setEnabled(false);
        if (d.init & Init_Checked) {
            // An action has to be checkable before it can show a mark. Rows without the flag stay
            // plain until setChecked() marks them.
            a->setCheckable(true);
            a->setChecked(true);
        }
    }
}

QAction *Menus::entry(const QString &array, int index) const
{
    auto it = arrays_.find(array);
    // The end test has to come first, since it->size() is valid only for an array that was found.
    // I_HELP_Language holds seven entries, so 6 is its last good number, while 7 and -1 both
    // throw.
    if (it == arrays_.end() || index < 0 || index >= it->size())
        throw std::out_of_range("menu entry " + array.toStdString() + "(" + std::to_string(index) + ")");
    return it->at(index);
}

int Menus::count(const QString &array) const
{
    // value() hands back an empty list for an unknown name, so this does not throw as entry()
    // does. Separators and hidden entries are counted too: I_FILE gives 14, and its valid numbers
    // run from 0 to 13.
    return int(arrays_.value(array).size());
}

QMenu *Menus::menu(const QString &array) const
{
    // The pointer is borrowed: the menu belongs to the owner widget, and a caller must not delete
    // it.
    return menus_.value(array);
}

// An array has one handler at most: a second call replaces the first, and an empty function
// switches the array off. The name is not compared with kTree, so a misspelt one is stored without
// complaint and no menu entry ever reaches it.
void Menus::setHandler(const QString &array, std::function<void(int16_t)> handler)
{
    handlers_[array] = std::move(handler);
}

// The number is passed on without a range check, and the entry's hidden or disabled state is not
// looked at, so a direct call reaches the handler even where a user could not click.
void Menus::click(const QString &array, int16_t index)
{
    auto it = handlers_.find(array);
    // An array without a handler ignores the click. The stored function is tested as well, because
    // calling an empty std::function throws std::bad_function_call.
    if (it != handlers_.end() && *it)
        (*it)(index);
}

// Hiding an entry that opens a submenu takes the whole submenu out of its parent. Showing an entry
// that kFixed hides lasts only until the next Texts_Apply.
void Menus::setVisible(const QString &array, int index, bool on)
{
    entry(array, index)->setVisible(on);
}

// The disabling rows of kFixed, I_HELP 0 and I_TOOLS_Point 2, are applied again by each
// Texts_Apply and override an earlier `true` given here.
void Menus::setEnabled(const QString &array, int index, bool on)
{
    entry(array, index)->setEnabled(on);
}

void Menus::setChecked(const QString &array, int index, bool on)
{
    QAction *a = entry(array, index);
    // An entry is made checkable only along with its mark and turned back into a plain one when
    // the mark goes, which also lets the click code in the constructor skip unmarked entries. When
    // marking, this has to precede setChecked(). The other entries of the array keep their marks.
    a->setCheckable(on);
    a->setChecked(on);
}

bool Menus::isChecked(const QString &array, int index) const
{
    return entry(array, index)->isChecked();
}

bool Menus::isVisible(const QString &array, int index) const
{
    return entry(array, index)->isVisible();
}

bool Menus::isEnabled(const QString &array, int index) const
{
    return entry(array, index)->isEnabled();
}

QString Menus::submenuOf(const QString &array, int index) const
{
    // menu() is null for an entry that opens nothing, separators included. Otherwise the answer is
    // the object name the constructor gave the QMenu: entry 2 of I_EDIT yields I_EDIT_TOOLS.
    QMenu *m = entry(array, index)->menu();
    return m ? m->objectName() : QString();
}

// langNo picks nothing but the check mark at the end; the text lookup receives only the text
// number. The hides follow the captions, and the language mark comes last, so a bad langNo does
// not keep the first two steps from being done.
void Menus::Texts_Apply(int32_t langNo)
{
    for (const MenuEntryDef &d : kTree) {
        // Skips 0 and Text_Separator (-1). An entry with text 0, such as I_FILE_Memo 0 to 8, thus
        // keeps a caption given to it elsewhere when the captioning runs again.
        if (d.text > 0)
            entry(QString::fromLatin1(d.array), d.index)->setText(QM_ProPlay_Lang_Text(d.text));
    }
    for (const MenuFixedState &f : kFixed) {
        // `last` belongs to the range: {"I_TOOLS", 5, 6, true} runs for 5 and 6. The loop never
        // shows or enables an entry, so states set elsewhere on entries outside kFixed survive.
        for (int i = f.first; i <= f.last; ++i) {
            QAction *a = entry(QString::fromLatin1(f.array), i);
            if (f.hide)
                a->setVisible(false);
            else
                a->setEnabled(false);
        }
    }
    // Numbers 4 to 6 are accepted because those entries exist, but kFixed has just hidden them, so
    // their mark is not seen.
    setChecked(QStringLiteral("I_HELP_Language"), langNo, true);
}

} // namespace qm::mainwin
