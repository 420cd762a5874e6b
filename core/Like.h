#pragma once

#include <QStringView>

// Whether a text matches a pattern by the Like rules, case-sensitive: ? any one character, * any run
// of characters, # any one digit 0-9, [list] any one character of the list (a-z ranges allowed; a "-"
// first or last in the list is itself) and [!list] any one character not in it; "[]" stands for no
// character. A "[" without its "]" matches nothing. The work grows with the product of the two
// lengths, never exponentially, whatever the pattern.
bool Like(QStringView text, QStringView pattern);
