#pragma once

#include "platform/Variant.h"

#include <QCursor>
#include <QString>

#include <initializer_list>
#include <optional>

class QWidget;
class StringTableLibrary;

// Opens the string tables (the path defaults to "LangRes.txt" beside the executable) and chooses the
// language: the given one when above 0, then the system's, then 1033, the first whose text 0 is not
// empty; 1033 when none has one.
void InitLocale(qint16 language = 0, const QString &libraryPath = QString());
quint16 CurrentLanguage();

// A String argument comes back unchanged; anything else is read as an id and its text in the current
// language is returned. "" for a missing text and on any failure.
QString ResStr(const Variant &id);
// ResStr(id) with "%n%" replaced by the text of the n-th argument.
QString ResStrFormat(const Variant &id, std::initializer_list<Variant> args);
QString ResStrFormat(const Variant &id, const QList<Variant> &args);

// One text of one language, "" when it has none.
QString LoadResStringEx(quint16 language, int id);
// "Caption#1022" resolves to text 1022; a text without a usable "#id" comes back unchanged.
QString ResolveCaption(const QString &text);
// Replaces every "%n%" left to right, never searching inside an inserted value.
QString ReplaceArg(const QString &text, int n, const QString &value);

// Applies the current language to a loaded window: its font, title and every widget's and action's
// design texts ("text#id"), tab, toolbar, status-bar tool tip and column header texts.
void LocalizeForm(QWidget *window, const Variant &font = Variant(QString()));

// The number at the start of the value's text, with "." as the decimal point; 0 when there is none.
double StrToDbl(const Variant &value);
// A text unchanged; any other value as number text with "." whatever the regional settings.
QString LStr(const Variant &value);

qint32 GetOSMajorVersion();
std::optional<QCursor> GetHandCursor();

// A stack of screen-wide mouse pointers.
void ChangeMousePointer(qint16 pointer);
qint16 UnChangeMousePointer();

// The string tables in use, for tests that build their own.
StringTableLibrary &ResLibrary();
// The language the system runs in, from LC_ALL, LC_MESSAGES or LANG.
quint16 SystemLanguageId();
