#pragma once

// The plain controls the wizard's pages are built from, placed in pixels and named for tests.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QString>

namespace calwiz {

inline QLabel *label(const QString &text, QWidget *parent, const QRect &at) {
    auto *l = new QLabel(text, parent);
    l->setGeometry(at);
    return l;
}

inline QLineEdit *textBox(const char *name, const QString &text, QWidget *parent, const QRect &at) {
    auto *box = new QLineEdit(text, parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(at);
    return box;
}

// A button that Enter in a box does not press.
inline QPushButton *button(const char *name, const QString &text, QWidget *parent, const QRect &at) {
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(at);
    b->setAutoDefault(false);
    return b;
}

} // namespace calwiz
