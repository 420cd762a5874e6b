#pragma once

#include <QFont>
#include <QWidget>

#include <array>

class QFrame;
class QLabel;
class QLineEdit;

// An IPv4 address in four fields, each with its own range. The address can be blank; a blank field
// reads as 0. The control keeps a fixed size of 2400 x 315 twips.
class uctIPAddressCtrl : public QWidget {
    Q_OBJECT
public:
    explicit uctIPAddressCtrl(QWidget *parent = nullptr);
    ~uctIPAddressCtrl() override;

    void Clear();
    bool IsBlank() const;
    void SetFieldFocus(qint32 intIndex);
    void SetIPAddress(quint8 byFirst, quint8 bySecond, quint8 byThird, quint8 byFourth);
    void GetIPAddress(quint8 &byFirst, quint8 &bySecond, quint8 &byThird, quint8 &byFourth) const;
    void SetFieldRange(qint32 lIndex, quint8 byMax, quint8 byMin);
    bool Enabled() const { return isEnabled(); }
    void setEnabledState(bool bEnabled) { setEnabled(bEnabled); }
    // The address fields' own visibility; the control itself stays as it is.
    bool AddressVisible() const;
    void SetAddressVisible(bool bVisible);

    // The control's font is the widget's own: a host's setFont, or a font inherited from the host,
    // reaches the fields through the font-change event as much as the setters below do.
    QFont Font() const { return font(); }
    void SetFont(const QFont &newFont);
    bool FontBold() const { return font().bold(); }
    void SetFontBold(bool bBold);
    bool FontItalic() const { return font().italic(); }
    void SetFontItalic(bool bItalic);
    QString FontName() const { return font().family(); }
    void SetFontName(const QString &strName);
    // Points; a half point rounds to the even neighbour when applied. A size that is not above 0 is
    // no size and leaves the font as it is.
    double FontSize() const;
    void SetFontSize(double fSize);
    // The font the fields show, as applying makes it from the control's font at its vertical DPI.
    QFont AppliedFont() const { return FontToApply(font(), logicalDpiY()); }
    // Whole points (halves to even) turned into a pixel height at dpiY, rounded as MulDiv does; bold
    // as weight 700 or 400; italic, underline and strike-out kept; the face by name.
    static QFont FontToApply(const QFont &source, int dpiY);
    // The font both host dialogs keep for the control: their own face at 9 points.
    static QFont HostDialogFont();

    // The packed address: first byte in bits 24 to 31 ... fourth in bits 0 to 7.
    static quint32 PackAddress(quint8 byFirst, quint8 bySecond, quint8 byThird, quint8 byFourth);
    static void UnpackAddress(quint32 value, quint8 &byFirst, quint8 &bySecond, quint8 &byThird,
                              quint8 &byFourth);
    // The packed range: upper limit in bits 8 to 15, lower in bits 0 to 7.
    static quint16 PackRange(quint8 byMax, quint8 byMin) { return quint16((byMax << 8) | byMin); }

    // The field editors, for tests.
    QLineEdit *field(int index) const { return m_fields[size_t(index)]; }

protected:
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void m_Font_FontChanged(const QString &PropertyName);
    void applyFont();
    void fitToRange(int index);
    void nextField(int index);

    QFrame *m_addressWindow;
    std::array<QLineEdit *, 4> m_fields{};
    std::array<QLabel *, 3> m_dots{};
    std::array<quint16, 4> m_ranges{};
    // The field that three typed digits just moved the caret into, or -1.
    int m_autoAdvanced = -1;
};
