#pragma once
// The log windows' view settings, kept in the main configuration's
// Opt_ModeText: the first 100 characters hold fixed columns (20-29 the report
// sections of the play-log browser, 30-49 its displayed fields, one "1" or
// "0" per entry); behind them stand character 1, the report title Log_Title
// and character 1. These functions read and rewrite that text; they hold
// nothing themselves.

#include <QString>

#include <vector>

namespace qm::admin {

// Columns of Opt_ModeText (1-based) and the longest flag run at each.
constexpr int LogView_SectionsFrom = 20, LogView_SectionsMost = 10;
constexpr int LogView_FieldsFrom = 30, LogView_FieldsMost = 20;
constexpr int LogView_TitleBehind = 100;

// The title: the text between the first two characters 1 behind the first
// 100 characters; empty when fewer than two follow there.
QString LogView_Title(const QString &modeText);

// The text with a new title: its first 100 characters (blank-padded), then
// character 1, the title, character 1. A character 1 inside the title would
// end it early, so it is stored as a blank.
QString LogView_WithTitle(const QString &modeText, const QString &title);

// The ticks of a check list of `count` entries from the run at column
// `from`: entry k is ticked when character k + 1 of the run is "1". A run
// whose entries hold no "1" (never written, blanks, all unticked) ticks
// every entry.
std::vector<bool> LogView_Flags(const QString &modeText, int from, int count);

// The text with the ticks written at column `from`, "1" or "0" each, at most
// `most` of them; a shorter text is blank-padded first. Nothing else changes.
QString LogView_WithFlags(const QString &modeText, int from, const std::vector<bool> &ticks, int most);

} // namespace qm::admin
