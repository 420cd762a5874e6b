#pragma once

#include <QIcon>
#include <QString>

// The frame's pictures by key: toolbar buttons, tree nodes and the connection panel. They are drawn,
// so the program carries no image files.
namespace imgToolBar {
QIcon Picture(const QString &key);
bool HasPicture(const QString &key);
} // namespace imgToolBar
