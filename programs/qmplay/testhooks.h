#pragma once
// Switches for the tests that run the program, each off unless its variable
// is set:
// - QM_TEST_PLAYKEY "code,screen" (for example "3,0": black screen on every
//   screen): each SIGUSR1 makes the program carry out that play command, as a
//   play control of another front end would.
// - QM_TEST_KEYS "n,n,...": each SIGUSR2 carries out the next entry, a file
//   menu entry by its number (2 save, 13 exit) or "close" (the main window's
//   close box).
// - QM_TEST_STATE <file>: each SIGUSR2 (after its entry of QM_TEST_KEYS, if
//   any) makes the program write into <file> (whole, replacing it) what its
//   windows are doing, one fact a line:
//     main <visible> <x> <y> <width> <height>
//     menubar <menu name> <x> <y> <width> <height>        (each shown menu of the menu bar)
//     button ToolbarList <n> <visible> <enabled> <x> <y> <width> <height>
//                                                        (the window tool bar's buttons)
//     button ToolbarTools <n> <visible> <enabled> <x> <y> <width> <height>
//                                                        (the item tool bar's buttons)
//     play <Play_State> <Play_Showing> <Cur_Screen> <Play_BarScreen>
//     nested <play steps asked for inside a running one> <runs of the event loop inside the play>
//     playout <screen> <visible> <x> <y> <width> <height>
//     screen <screen> <playing> <play request> <current page>
//     notice <screen> <state of its notice area (0 off, above 0 on)> <1: only the notice area steps>
//     playbar <visible> <x> <y> <width> <height>             (the play bar, once loaded)
//     barplace <stored left> <stored top> <shown flag>
//     panel <n> <visible> <x> <y> <width> <height> <width its text needs> <text>
//               (the main window's status panels 1 .. 5)
//     window <object name> <x> <y> <width> <height>     (each shown tool window, also the tree
//               editor and the property dialog docked in the main window)
//     title <object name> <window title>
//     control <object name> <visible> <enabled> <x> <y> <width> <height> <text>
//               (its named buttons, labels, lists, boxes, spin and date boxes, frames, tab
//               panels, tool bar buttons and controls of their own drawing; the text: a list's
//               current entry, a box's text with "\n" for line breaks (none for a password
//               box), a tab panel's current tab, empty for a frame or a drawn control; a list
//               without a name is named after its nearest named holder and its order there,
//               "holder/QComboBox0")
//     checked <tool bar button name>                    (a tool bar button that stands pressed)
//     tab <tab panel name> <n> <visible> <x> <y> <width> <height> <caption>
//     row <list name> <n> <text> <x> <y> <width> <height> (the rows of its lists)
//     node <tree name> <n> <selected> <text, blanks as "_"> <x> <y> <width> <height>
//               (the nodes its trees show, top to bottom)
//     popup <menu name> <x> <y> <width> <height>          (a pop-up menu is open; another
//                                                          pop-up, a list's drop-down, by its class)
//     entry <entry name> <visible> <enabled> <x> <y> <width> <height> <checked>   (its entries)
//     modal <x> <y> <width> <height> <title>   (a modal box without a name: a question, a message)
//     modalbutton <caption without "&", blanks as "_"> <x> <y> <width> <height>   (its buttons)
//     focus <active window's name> <focus control's name>   ("-" for none or no name)
//     end
//   with places in global pixels.
// - QM_TEST_LOG file: every message box, question and file dialog of the
//   program is appended to the file as one line of tab-separated fields
//   ("box", title, text; "question", title, text, answer; "dialog", "open" or
//   "save", title, file name), line breaks inside written as "\n". Questions
//   then take the answers of QM_TEST_ANSWERS ("yes,no,cancel", in order; the
//   default answer once they run out) and file dialogs are cancelled, so
//   that nothing waits for a person; message boxes are shown as ever.
// Without the variables nothing is installed and SIGUSR1 and SIGUSR2 keep
// their default actions.

class QWidget;

namespace qmplay {

void TestHooks_Install(QWidget &mainWindow);

} // namespace qmplay
