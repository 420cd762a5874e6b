#include "imagewin/ResultTexts.h"

#include "core/Like.h"
#include "core/modLocale.h"
#include "platform/AutomationError.h"

namespace {

// How the elements of a row's Tag are written.
enum class Form : quint8 {
    Pair,         // (t0, t1)
    PairAndOne,   // (t0, t1), t2
    PairAndTwo,   // (t0, t1), t2, t3
    PairAndThree, // (t0, t1), t2, t3, t4
    TwoPairs,     // (t0, t1), (t2, t3)
    Triple,       // (t0, t1, t2)
    Color,        // RGB(hex t0, hex t1, hex t2)
};

// Which Tags the form is written for.
enum class Need : quint8 {
    AnyArray,
    LongArray,   // exactly an array of 32-bit integers
    SingleArray, // exactly an array of single reals
};

struct Rule {
    qint32 code;
    Form form;
    Need need = Need::AnyArray;
    // Only rows whose caption matches this pattern get the form; 0 for every row.
    qint32 patternId = 0;
    // The text of a row whose caption does not match; with otherPatternId, only for captions that
    // match that one, the others keeping their text.
    qint32 otherTextId = 0;
    qint32 otherPatternId = 0;
    // A matching row whose Tag does not qualify also takes otherTextId instead of "".
    bool unqualifiedTakesOther = false;
    // Only the row built second is written; the others keep their text.
    bool secondRowOnly = false;
};

constexpr Rule kRules[] = {
    {104, Form::Color, Need::LongArray},
    {705, Form::PairAndTwo, Need::AnyArray, 2032, 2033},
    {706, Form::PairAndTwo, Need::AnyArray, 2032, 2033},
    {901, Form::PairAndTwo, Need::AnyArray, 2032, 2033},
    {903, Form::PairAndTwo, Need::AnyArray, 2032, 2033},
    {900, Form::PairAndOne, Need::AnyArray, 2032, 2031},
    {904, Form::TwoPairs, Need::LongArray},
    {1204, Form::TwoPairs, Need::LongArray},
    {1208, Form::TwoPairs, Need::LongArray},
    {1003, Form::Pair, Need::AnyArray, 2026, 2028, 2027},
    {1004, Form::Pair, Need::AnyArray, 2026, 2028, 2027},
    {1109, Form::Pair, Need::AnyArray, 2026, 2028, 2027},
    {1200, Form::Pair, Need::AnyArray, 2026, 2028, 2027},
    {1201, Form::Pair, Need::AnyArray, 2026, 2028, 2027},
    {1209, Form::Pair, Need::AnyArray, 2026, 2028, 2027},
    {1007, Form::PairAndThree, Need::AnyArray, 20054, 20055},
    {1009, Form::PairAndThree, Need::AnyArray, 20054, 20055},
    {1203, Form::Pair, Need::AnyArray, 0, 0, 0, false, true},
    {1205, Form::PairAndOne, Need::AnyArray, 2029, 2030, 0, true},
    {1213, Form::Pair, Need::SingleArray},
    {1214, Form::Triple, Need::AnyArray},
};

const Rule *findRule(qint32 code) {
    for (const Rule &rule : kRules) {
        if (rule.code == code)
            return &rule;
    }
    return nullptr;
}

int elementsRead(Form form) {
    switch (form) {
    case Form::Pair:
        return 2;
    case Form::PairAndOne:
    case Form::Triple:
    case Form::Color:
        return 3;
    case Form::PairAndTwo:
    case Form::TwoPairs:
        return 4;
    case Form::PairAndThree:
        return 5;
    }
    return 0;
}

bool qualifies(const Variant &t, Need need) {
    switch (need) {
    case Need::AnyArray:
        return t.isArray();
    case Need::LongArray:
        return t.vt() == (VT_ARRAY | VT_I4);
    case Need::SingleArray:
        return t.vt() == (VT_ARRAY | VT_R4);
    }
    return false;
}

bool captionMatches(const clsPropertyGridItem &row, qint32 patternId) {
    return Like(row.Caption(), ResStr(Variant(patternId)));
}

QString formText(const Variant &t, Form form, const clsPropertyGridItem &row) {
    const int n = elementsRead(form);
    const VariantArray &a = t.array();
    QStringList e;
    for (qint32 i = 0; i < n; ++i) {
        // By position from the lower bound, as the layouts put the elements.
        if (a.dims() != 1 || i >= a.size())
            throw AutomationError(
                ErrNo::SubscriptOutOfRange,
                QStringLiteral("The Tag of the result row \"%1\" has %2 elements but its text "
                               "reads %3")
                    .arg(row.Caption())
                    .arg(a.size())
                    .arg(n));
        const Variant v = a.at(i);
        e << (form == Form::Color ? QString::number(quint32(v.toI4()), 16).toUpper() : v.toDisplayText());
    }
    switch (form) {
    case Form::Pair:
        return QStringLiteral("(%1, %2)").arg(e[0], e[1]);
    case Form::PairAndOne:
        return QStringLiteral("(%1, %2), %3").arg(e[0], e[1], e[2]);
    case Form::PairAndTwo:
        return QStringLiteral("(%1, %2), %3, %4").arg(e[0], e[1], e[2], e[3]);
    case Form::PairAndThree:
        return QStringLiteral("(%1, %2), %3, %4, %5").arg(e[0], e[1], e[2], e[3], e[4]);
    case Form::TwoPairs:
        return QStringLiteral("(%1, %2), (%3, %4)").arg(e[0], e[1], e[2], e[3]);
    case Form::Triple:
        return QStringLiteral("(%1, %2, %3)").arg(e[0], e[1], e[2]);
    case Form::Color:
        return QStringLiteral("RGB(%1, %2, %3)").arg(e[0], e[1], e[2]);
    }
    return QString();
}

} // namespace

std::optional<QString> ResultRowText(qint32 code, const clsPropertyGridItem &row) {
    const Rule *rule = findRule(code);
    if (!rule)
        return std::nullopt;
    if (rule->secondRowOnly && row.Index() != 1)
        return std::nullopt;
    if (rule->patternId && !captionMatches(row, rule->patternId)) {
        if (rule->otherPatternId && !captionMatches(row, rule->otherPatternId))
            return std::nullopt;
        return ResStr(Variant(rule->otherTextId));
    }
    Variant t = row.Tag();
    if (rule->form == Form::Color && t.vt() == VT_I4) {
        // One 32-bit level stands for a grey: the same in all three components.
        VariantArray grey(VT_I4, 3);
        for (int k = 0; k < 3; ++k)
            grey.set(k, t);
        t = Variant(std::move(grey));
    }
    if (!qualifies(t, rule->need))
        return rule->unqualifiedTakesOther ? ResStr(Variant(rule->otherTextId)) : QString();
    return formText(t, rule->form, row);
}
