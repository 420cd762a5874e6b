#pragma once

#include "platform/Variant.h"

#include <QString>

// Turns a typed value into value-type text ("type number,value text") and back.
// Integers are decimal, reals their shortest round-trip form with ".", Booleans "True"/"False",
// dates "yyyy/mm/dd hh:mm:ss", arrays their elements separated by ",". A string element is quoted
// when it needs to be, an element of a Variant array is written as its own value-type text in
// braces, and an array whose bounds are not the plain 0-based single dimension starts with them in
// square brackets ("[1:3]" or "[0:1;0:2]"). FromText(ToText(v)) gives v back.
class VariantTextConverter {
public:
    // The second argument is accepted for the interface's sake and changes nothing.
    QString ToText(const Variant &value, qint32 flags = 0) const;
    // Raises an automation error when the text names no known type or the value does not fit it.
    Variant FromText(const QString &text) const;
};
