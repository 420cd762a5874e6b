#pragma once

#include <QtGlobal>

#include <functional>

// The system's millisecond tick counter: 32 bits, counting from an arbitrary start and wrapping from
// 2^32 - 1 to 0. It runs from a monotonic clock, so changing the wall clock never moves it.
quint32 GetTickCount();
// Puts another source in place of the clock (tests step it by hand, across the wrap); an empty
// function puts the clock back.
void SetTickCountSource(std::function<quint32()> source);

// The milliseconds from the reading lStart to the later reading lEnd: lEnd - lStart modulo 2^32, so a
// wrap of the counter between the two still gives the true difference. Never fails.
quint32 GetElapsedTicks(quint32 lStart, quint32 lEnd);
