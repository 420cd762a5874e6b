/*
 * Paints a fixed-size, frameless, always-on-top splash window and carries a localized status line.
 * The gradient, the thread pattern and the texts are drawn in paintEvent. Load localizes the label
 * and centres the window on the primary screen.
 */
#include "app/frmSplash.h"

#include "core/modLocale.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

frmSplash::frmSplash(QWidget *parent) : QWidget(parent), Form(this, QStringLiteral("frmSplash")) {
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // 7695 by 2190 twips make 513 by 146 pixels.
    setFixedSize(7695 / 15, 2190 / 15);
    lblMessage = new QLabel(QStringLiteral("Connecting#16000"), this);
    lblMessage->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblMessage->setAttribute(Qt::WA_TranslucentBackground);
    lblMessage->setStyleSheet(QStringLiteral("color: white;"));
    // The label spans the width less 12 pixels each side and sits 12 pixels above the bottom edge.
    lblMessage->setGeometry(12, height() - 34, width() - 24, 22);
}

void frmSplash::Load() {
    LocalizeForm(this);
    // Without a primary screen, the window keeps its place.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void frmSplash::paintEvent(QPaintEvent *) {
    QPainter p(this);
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, QColor(38, 52, 77));
    g.setColorAt(1, QColor(92, 110, 138));
    p.fillRect(rect(), g);
    // A loom of grey threads under the product name.
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    for (int x = 0; x < width(); x += 8)
        p.drawLine(x, 0, x + height() / 2, height());
    QFont title = font();
    title.setPointSize(26);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(20, 16, width() - 40, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Grayloom"));
    QFont sub = font();
    sub.setPointSize(10);
    p.setFont(sub);
    p.setPen(QColor(220, 228, 240));
    p.drawText(QRect(22, 70, width() - 40, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Vexa Tester for the Ozar image provider"));
}
