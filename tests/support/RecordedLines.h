#pragma once

// A checker of what the program records: activity-log lines and script items. Tests run it over
// everything a path wrote, so a malformed line anywhere fails them.

#include <QString>
#include <QStringList>

// Checks log lines as the log pane holds them, one line each ("[n] hh:mm:ss message", no line end; the
// pane's text ends in a line end, so leave out the empty piece after it): consecutive numbers, a valid
// time, a message of a known shape (a call, "Succeeded.", an error line, "Unknown Type") and the cut rule
// (256 characters and "...", or the text before a carriage return and "..."; a cut call is read only up
// to the cut). Returns one problem per bad line, naming it; empty when all pass.
QStringList CheckLogLines(const QStringList &lines);

// Checks a whole recorded script ("Sub Main" CR LF CR LF, the items, "End Sub" CR LF): every line
// starts with a tab and ends with CR LF, items on one line are separated by one blank, and every item
// has a known shape whose literals are well formed. Returns one problem per bad item; empty when all
// pass.
QStringList CheckScriptText(const QString &script);
