#pragma once

#include <QIcon>

// The program's own icon: grey threads woven on a dark ground. Drawn, so no picture file ships.
QIcon ProgramIcon();
