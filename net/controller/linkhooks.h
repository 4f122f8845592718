#pragma once
// The controller's answers to what the link reports and asks: its log lines
// and progress into the controller window (status bar panel 1, the
// distribution tab's information box, the log tab's live box, the LabNet
// pair), the groups dialog's close (selections follow the players it moved
// or deleted, both trees are rebuilt and re-ticked before the list is
// saved), the settings dialog's close (the link mode now in force) and the
// relay poll's view of the controller (the run's players, the remote
// selection, the tally cell, the run's stop).
//
// The window reaches these through NetCtlHooks (its "link hooks" block);
// every hook may stay unset.

#include <QColor>
#include <QString>

#include <cstdint>

namespace qm::netctl {

// One line of the link's log as the controller shows it: kind 0 puts the
// status text into panel 1 and the line into the information box, any
// other kind the line into panel 1 only; the live log box takes every line.
void NetLink_Line(int16_t kind, const QColor &colour, const QString &line, const QString &statusText);

// The groups dialog closed after changes, its list about to be saved at
// path: both trees rebuilt from the table, each re-ticked from its stored
// selection, then the list saved. False when the save failed.
bool NetLink_GroupsSaved(const QString &path);

// The relay poll's tally cell: column 1 of the row of the task being run
// (the current task when no run has a row).
void NetLink_GridTally(const QString &tally);

// Fills the link's hooks above (the log's line hook keeps what was there
// before and runs it first), the groups dialog's move report, the settings
// dialog's link-mode hook and the relay poll's hooks left unset.
void NetLinkHooks_Install();

} // namespace qm::netctl
