/*
 * Builds the version window, fills its texts when Load runs, and paints a banner across its top.
 * The constructor places fixed captions at positions given in twips. Load then replaces those
 * captions one step at a time, and each step is wrapped in PassOver so that a failing step leaves
 * the later ones to run. The provider version comes from a controller variable that Load adds and
 * removes again within the same call. OK, Esc and the close box all unload through Forms::Unload:
 * OK and Esc pass vbFormCode, and the close box passes vbFormControlMenu.
 */
#include "app/frmAbout.h"

#include "core/modLocale.h"
#include "core/modMain.h"
#include "platform/AppPaths.h"
#include "platform/WholeFile.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringDecoder>

namespace {
// Converts a design rectangle from twips to pixels at 15 twips a pixel, truncating each value. For
// example, the window's 7710 by 5430 twips become 514 by 362 pixels.
QRect twips(int left, int top, int width, int height) {
    return QRect(left / 15, top / 15, width / 15, height / 15);
}
} // namespace

frmAbout::frmAbout(QWidget *parent) : QDialog(parent), Form(this, QStringLiteral("frmAbout")) {
    setWindowTitle(QStringLiteral("Version#6000"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(twips(0, 0, 7710, 5430).size());
    lblProduct = new QLabel(QStringLiteral("Product Name : #6004"), this);
    lblProduct->setGeometry(twips(240, 2280, 7200, 255));
    lblVersion = new QLabel(QStringLiteral("Version : #6003"), this);
    lblVersion->setGeometry(twips(240, 2580, 7200, 255));
    lblProvVersion = new QLabel(QStringLiteral("Provider Version : #6007"), this);
    lblProvVersion->setGeometry(twips(240, 2880, 7200, 255));
    txtCopyright = new QPlainTextEdit(this);
    txtCopyright->setReadOnly(true);
    txtCopyright->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtCopyright->setGeometry(twips(240, 3240, 7200, 1500));
    cmdOK = new QPushButton(QStringLiteral("OK#6001"), this);
    cmdOK->setDefault(true);
    cmdOK->setGeometry(twips(6120, 4860, 1320, 375));
    // OK does not call done() or accept(). It unloads through Forms::Unload with vbFormCode, the
    // same call that reject makes for Esc.
    connect(cmdOK, &QPushButton::clicked, this, [this] { Forms::Unload(this, vbFormCode); });
}

// Tries a strict UTF-8 decode of the whole buffer first. If any sequence is invalid, hasError is
// set and the entire buffer is read again as Latin-1, which maps each byte to one character. So a
// single stray byte makes the whole text Latin-1, rather than leaving a replacement character in
// otherwise UTF-8 text.
QString frmAbout::DecodeText(const QByteArray &bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

void frmAbout::Load() {
    // The window opens in any case; a step that fails leaves its control as it was.
    PassOver([this] { LocalizeForm(this); });
    PassOver([this] { lblProduct->setText(ResStr(Variant(qint32(6005)))); });
    PassOver([this] {
        lblVersion->setText(ResStrFormat(Variant(qint32(6006)), {Variant(qint32(GRAYLOOM_VERSION_MAJOR)),
                                                                 Variant(qint32(GRAYLOOM_VERSION_MINOR)),
                                                                 Variant(qint32(GRAYLOOM_VERSION_PATCH))}));
    });
    // Once added, "@Version" is removed again whatever its read does: left on the controller, its name
    // would make every later opening fail to add it.
    std::shared_ptr<OzarVariable> version;
    // If AddVariable throws, version stays null, so both the read and the removal below are
    // skipped.
    PassOver([&version] { version = g_oIpr->AddVariable(QStringLiteral("@Version"), QString()); });
    if (version) {
        PassOver([this, &version] {
            lblProvVersion->setText(ResStrFormat(Variant(qint32(6007)), {version->Value()}));
        });
        PassOver([&version] { g_oIpr->Variables()->Remove(Variant(version->Index())); });
    }
    PassOver([this] {
        const WholeFile::ReadResult file = WholeFile::read(AppFile(QStringLiteral("Copyright.txt")));
        if (file.status == WholeFile::ReadStatus::Read)
            txtCopyright->setPlainText(DecodeText(file.bytes));
    });
}

void frmAbout::paintEvent(QPaintEvent *event) {
    QDialog::paintEvent(event);
    // The picture across the top.
    QPainter p(this);
    // The band is 7680 by 2175 twips, which is 512 by 145 pixels, drawn over whatever the base
    // class painted.
    const QRect band = twips(0, 0, 7680, 2175);
    QLinearGradient g(band.topLeft(), band.bottomRight());
    g.setColorAt(0, QColor(38, 52, 77));
    g.setColorAt(1, QColor(92, 110, 138));
    p.fillRect(band, g);
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    // Draws faint white stripes every 8 pixels. Each stripe leans right by half the band's height
    // as it runs from the top of the band to the bottom.
    for (int x = 0; x < band.width(); x += 8)
        p.drawLine(x, 0, x + band.height() / 2, band.height());
    QFont title = font();
    title.setPointSize(24);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    // The title's rectangle loses 30 pixels at the bottom and the subtitle's starts 60 pixels
    // down, so both are centred vertically but the subtitle sits below the title.
    p.drawText(band.adjusted(20, 0, -20, -30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Grayloom"));
    QFont sub = font();
    sub.setPointSize(10);
    p.setFont(sub);
    p.drawText(band.adjusted(22, 60, -20, 0), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Vexa Tester"));
}

void frmAbout::closeEvent(QCloseEvent *event) {
    Forms::Unload(this, vbFormControlMenu);
    event->accept();
}

// Esc closes it as OK does.
void frmAbout::reject() {
    Forms::Unload(this, vbFormCode);
}
