#include "imagewin/ParameterForms.h"

#include "core/modLocale.h"
#include "core/modMain.h"
#include "platform/AutomationError.h"

#include <QHash>
#include <QStringList>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The forms, one line per group of codes that share one. The notation:
//   ""          Empty: no parameter at all
//   Pk          the value of parameter row k; Pa..Pb every row from a to b, each an element
//   Qk          as Pk, but written between double quotes in the call text
//   Ck          the three components of colour row k (its Tag), as three elements
//   Rc.kT/Rc.kV the Tag or the Value of result row k of command c's record
//   Lk          a growable list from row k on, its closing empty row left out
//   Nk          every row from k to the last, as one list (a list without an empty row)
//   ID          the window's image ID
//   T(Pa,Pb)    text row a made a typed value by the value-type index of row b
//   A(...)      an array of the elements inside
// A form that is not A(...) is the value itself. callText false: the rows do not hold what the command
// sends (results of other commands, a typed value, a list without a form of its own), so Copy gives an
// empty parameter text.
struct FormEntry {
    const char *codes; // codes and ranges "a-b", separated by blanks
    const char *form;
    bool callText;
};

constexpr FormEntry kForms[] = {
    {"101 102 105 111-114 1001 1211", "", true},
    {"115", "Q0", true},
    {"200 300 314 315 408 603 605-607 703 704 800 803 1007 1103 1120 1122 1202 1210", "P0", true},
    {"104 107 205 306 308 310 400-407 409 600-602 902 1105 1108 1114", "A(P0,P1)", true},
    {"1119 1121", "A(P0,Q1)", true},
    {"206 302 900 1006 1109 1206-1208", "A(P0..P2)", true},
    {"904", "A(Q0,P1,P2)", true},
    {"100 202 204 207 301 305 307 309 311 604 700 702 1008 1009 1107 1115 1116 1200", "A(P0..P3)", true},
    {"106 201 203 701 706 903 1106 1118 1209", "A(P0..P4)", true},
    {"303 304 1101 1117 1204 1205", "A(P0..P5)", true},
    {"312 313 1000 1100", "A(P0..P6)", true},
    {"316", "A(P0..P7)", true},
    {"705 901", "A(P0..P8)", true},
    {"103", "A(P0,P1,P2,C3)", true},
    {"500-502", "A(P0..P4,C5,P6,P7)", true},
    {"503", "A(P0..P3,C4,P5,P6)", true},
    {"504 505", "A(P0..P7,C8,P9,P10)", true},
    {"506", "A(P0..P5,C6,P7,P8)", true},
    {"507", "A(P0..P3,C4,P5..P9)", true},
    {"608", "A(P0,P1,P2,C3,C4,P5..P9)", true},
    {"1111", "A(P0,P1,C2)", true},
    {"108-110", "A(A(P0..P2),A(P3..P5))", true},
    {"317", "A(P0,A(P1..P9),P10)", true},
    {"905", "A(A(P0..P3),P4,P5)", true},
    {"1102", "A(A(P1..P4),A(P6..P9),A(P11..P22),P23)", true},
    {"1104", "A(A(P1..P12),P13)", true},
    {"1113", "A(P0,P2..P13)", true},
    {"801 802", "A(R800.0T,P1)", false},
    {"804 805 807 808", "R800.0T", false},
    {"806", "A(R800.0T,P1,P2)", false},
    {"1002", "A(P0,R1001.0T)", false},
    {"1003 1004", "A(R1001.0T,L1)", false},
    {"1005", "A(R1001.0T,A(P1,P2))", false},
    {"1110", "A(P0,P1,P2,R1109.0V,R1109.1T)", false},
    {"1201", "A(R1200.0T,P1..P7)", false},
    {"1203", "R1202.0T", false},
    {"1112", "A(P0,L1)", true},
    {"1123", "A(P0..P6,L7)", false},
    {"1212", "L0", true},
    {"1213", "A(P0,L4,P1,P2,P3)", true},
    {"1214", "A(P0,N1)", false},
    {"1300 1308 1313 1315 1316", "ID", true},
    {"1310 1312 1314", "A(ID)", true},
    {"1301-1303 1305 1306 1309 1317", "A(ID,P0)", true},
    {"1304 1307", "A(ID,P0..P2)", true},
    {"1311", "A(ID,P0,T(P2,P1))", false},
};

enum class NodeKind { Row, Colour, Result, List, Id, Typed, Array };

struct Node {
    NodeKind kind = NodeKind::Row;
    int row = 0;           // Row, Colour; List: first list row; Typed: the text row
    int typeRow = 0;       // Typed: the row of the value-type index
    bool quoted = false;   // Row
    bool keepLast = false; // List: the last row is an entry too
    qint32 code = 0;       // Result
    bool tag = false;      // Result: its Tag rather than its Value
    std::vector<Node> children;
};

struct Form {
    std::optional<Node> root; // none: Empty
    bool callText = true;
};

[[noreturn]] void badTable(const char *text, const char *what) {
    qFatal("Parameter form table: %s in \"%s\"", what, text);
}

// Reads the form notation; the table is fixed, so a fault in it stops the program at the first use.
class FormParser {
public:
    explicit FormParser(const char *text) : m_text(text), m_p(text) {}

    std::optional<Node> parse() {
        if (*m_p == '\0')
            return std::nullopt;
        std::vector<Node> top = element();
        if (top.size() != 1 || top.front().kind == NodeKind::Colour)
            badTable(m_text, "a value itself must be one element");
        if (*m_p != '\0')
            badTable(m_text, "text after the form");
        return std::move(top.front());
    }

private:
    bool take(const char *s) {
        const size_t n = std::strlen(s);
        if (std::strncmp(m_p, s, n) != 0)
            return false;
        m_p += n;
        return true;
    }
    void expect(const char *s) {
        if (!take(s))
            badTable(m_text, s);
    }
    int number() {
        char *end = nullptr;
        const long n = std::strtol(m_p, &end, 10);
        if (end == m_p)
            badTable(m_text, "a number expected");
        m_p = end;
        return int(n);
    }

    // One element, or several for a range of rows.
    std::vector<Node> element() {
        std::vector<Node> out;
        Node n;
        if (take("A(")) {
            n.kind = NodeKind::Array;
            for (;;) {
                for (Node &child : element())
                    n.children.push_back(std::move(child));
                if (take(")"))
                    break;
                expect(",");
            }
        } else if (take("T(P")) {
            n.kind = NodeKind::Typed;
            n.row = number();
            expect(",P");
            n.typeRow = number();
            expect(")");
        } else if (take("ID")) {
            n.kind = NodeKind::Id;
        } else if (take("P") || take("Q")) {
            n.quoted = m_p[-1] == 'Q';
            n.row = number();
            if (!n.quoted && take("..P")) {
                const int last = number();
                if (last <= n.row)
                    badTable(m_text, "an empty range");
                for (int k = n.row; k <= last; ++k) {
                    Node r;
                    r.row = k;
                    out.push_back(r);
                }
                return out;
            }
        } else if (take("C")) {
            n.kind = NodeKind::Colour;
            n.row = number();
        } else if (take("R")) {
            n.kind = NodeKind::Result;
            n.code = number();
            expect(".");
            n.row = number();
            if (take("T"))
                n.tag = true;
            else
                expect("V");
        } else if (take("L") || take("N")) {
            n.kind = NodeKind::List;
            n.keepLast = m_p[-1] == 'N';
            n.row = number();
        } else {
            badTable(m_text, "an unknown element");
        }
        out.push_back(std::move(n));
        return out;
    }

    const char *m_text;
    const char *m_p;
};

const QHash<qint32, Form> &forms() {
    static const QHash<qint32, Form> table = [] {
        QHash<qint32, Form> t;
        for (const FormEntry &entry : kForms) {
            Form form;
            form.root = FormParser(entry.form).parse();
            form.callText = entry.callText;
            const QStringList tokens =
                QString::fromLatin1(entry.codes).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            for (const QString &token : tokens) {
                const QStringList ends = token.split(QLatin1Char('-'));
                const qint32 first = ends.front().toInt();
                const qint32 last = ends.back().toInt();
                if (first <= 0 || last < first)
                    badTable(entry.codes, "a bad code");
                for (qint32 code = first; code <= last; ++code) {
                    if (t.contains(code))
                        badTable(entry.codes, "a code with two forms");
                    t.insert(code, form);
                }
            }
        }
        return t;
    }();
    return table;
}

const Form *findForm(qint32 code) {
    const auto &t = forms();
    const auto it = t.constFind(code);
    return it == t.constEnd() ? nullptr : &it.value();
}

// A list with no entry. Execute reports it as error 9; Copy writes no parameter text for it.
class NoListEntry : public AutomationError {
public:
    using AutomationError::AutomationError;
};

// What a form read, before it becomes the parameter or the call text.
struct Formed {
    Variant value;
    bool quoted = false;
    bool isArray = false;
    QList<Formed> elements;
};

class FormReader {
public:
    FormReader(qint32 code, const FormSource &source) : m_code(code), m_source(source) {}

    void read(const Node &node, QList<Formed> &out) const {
        switch (node.kind) {
        case NodeKind::Row:
            out.append({row(node.row)->Value(), node.quoted, false, {}});
            break;
        case NodeKind::Colour: {
            const auto item = row(node.row);
            const Variant tag = item->Tag();
            if (!tag.isArray() || tag.array().dims() != 1 || tag.array().size() != 3)
                throw AutomationError(
                    ErrNo::TypeMismatch,
                    QStringLiteral("The colour row \"%1\" has no red, green and blue components")
                        .arg(item->Caption()));
            for (qsizetype i = 0; i < 3; ++i)
                out.append({tag.array().at(i), false, false, {}});
            break;
        }
        case NodeKind::Result:
            out.append({result(node), false, false, {}});
            break;
        case NodeKind::List:
            out.append(list(node));
            break;
        case NodeKind::Id:
            out.append({Variant(m_source.imageId), false, false, {}});
            break;
        case NodeKind::Typed: {
            const QString text = row(node.row)->Value().toBstr();
            const qint32 index = row(node.typeRow)->Value().toI4();
            const qint16 typeIndex = index < -32768 || index > 32767 ? qint16(-1) : qint16(index);
            out.append({TextToVariant(text, typeIndex), false, false, {}});
            break;
        }
        case NodeKind::Array: {
            Formed array;
            array.isArray = true;
            for (const Node &child : node.children)
                read(child, array.elements);
            out.append(array);
            break;
        }
        }
    }

private:
    clsPropertyGridItems::ItemPtr row(int k) const {
        clsPropertyGridItems::ItemPtr item;
        if (m_source.params && k < m_source.params->Count())
            item = m_source.params->Item(Variant(qint32(k)));
        if (!item)
            missingRow(k);
        return item;
    }

    [[noreturn]] void missingRow(int k) const {
        throw AutomationError(ErrNo::ObjectNotSet,
                              QStringLiteral("Parameter row %1 of command %2 is missing").arg(k).arg(m_code));
    }

    Variant result(const Node &node) const {
        if (!m_source.commands || !m_source.commands->Contains(node.code))
            throw AutomationError(ErrNo::ObjectNotSet,
                                  QStringLiteral("The record of command %1 is missing").arg(node.code));
        const auto record = m_source.commands->Item(node.code);
        clsPropertyGridItems::ItemPtr item;
        if (record && record->Returns && node.row < record->Returns->Count())
            item = record->Returns->Item(Variant(qint32(node.row)));
        if (!item)
            throw AutomationError(
                ErrNo::ObjectNotSet,
                QStringLiteral("Result row %1 of command %2 is missing").arg(node.row).arg(node.code));
        return node.tag ? item->Tag() : item->Value();
    }

    Formed list(const Node &node) const {
        if (!m_source.params)
            missingRow(node.row);
        // The count is read once, before the entries, as the rows are taken.
        const qint32 count = m_source.params->Count();
        const qint32 entries = node.keepLast ? count - node.row : count - 1 - node.row;
        if (entries < 1)
            throw NoListEntry(ErrNo::SubscriptOutOfRange,
                              QStringLiteral("The list \"%1\" has no entry").arg(listName(node)));
        Formed formed;
        formed.isArray = true;
        for (qint32 i = 0; i < entries; ++i)
            formed.elements.append({row(node.row + i)->Value(), false, false, {}});
        return formed;
    }

    // The rows' caption text without its number, or the list's first row where no text is known.
    QString listName(const Node &node) const {
        if (const GrowableList *growable = FindGrowableList(m_code)) {
            const QString name = ResStr(growable->captionId).remove(QStringLiteral("%1%")).trimmed();
            if (!name.isEmpty())
                return name;
        }
        return QStringLiteral("from row %1").arg(node.row);
    }

    qint32 m_code;
    const FormSource &m_source;
};

Variant toVariant(const Formed &formed) {
    if (!formed.isArray)
        return formed.value;
    QList<Variant> values;
    values.reserve(formed.elements.size());
    for (const Formed &element : formed.elements)
        values.append(toVariant(element));
    return VariantArray::fromList(VT_VARIANT, values);
}

// Reals with "." always and at most the type's significant digits; the exponent form is the
// language's own, E, a sign and two digits at least.
QString realText(double d, int digits) {
    if (d == 0)
        return QStringLiteral("0"); // not "-0"
    QString s = QString::number(d, 'g', digits);
    s.replace(QLatin1Char('e'), QLatin1Char('E'));
    return s;
}

QString valueText(const Variant &v) {
    if (v.isArray()) {
        QStringList parts;
        const VariantArray &a = v.array();
        for (qsizetype i = 0; i < a.size(); ++i)
            parts.append(valueText(a.at(i)));
        return QStringLiteral("Array(") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    switch (v.vt()) {
    case VT_EMPTY:
        return QString();
    case VT_NULL:
        return QStringLiteral("Null");
    case VT_R8:
        return realText(v.rawReal(), 15);
    case VT_R4:
        return realText(v.rawReal(), 7);
    case VT_CY:
        return realText(double(v.rawInt()) / 10000.0, 15);
    case VT_BOOL:
        return v.rawInt() ? QStringLiteral("True") : QStringLiteral("False");
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
        return QString::number(v.rawInt());
    default:
        return v.toBstr(); // texts as they are; dates and errors in their own form, objects raise
    }
}

QString elementText(const Formed &formed) {
    if (formed.isArray) {
        QStringList parts;
        for (const Formed &element : formed.elements)
            parts.append(elementText(element));
        return QStringLiteral("Array(") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    const QString text = valueText(formed.value);
    return formed.quoted ? QLatin1Char('"') + text + QLatin1Char('"') : text;
}

// Whether the form has a part that cannot be written back: a list, the image ID or a typed value.
bool hasNoReverse(const Node &node) {
    switch (node.kind) {
    case NodeKind::List:
    case NodeKind::Id:
    case NodeKind::Typed:
        return true;
    case NodeKind::Array:
        for (const Node &child : node.children) {
            if (hasNoReverse(child))
                return true;
        }
        return false;
    default:
        return false;
    }
}

using PlannedWrite = std::pair<clsPropertyGridItems::ItemPtr, Variant>;

class WritePlanner {
public:
    explicit WritePlanner(clsPropertyGridItems &params) : m_params(params) {}

    // A value the form takes as one element.
    bool single(const Node &node, const Variant &value) {
        switch (node.kind) {
        case NodeKind::Row:
            return plan(node.row, value);
        case NodeKind::Result:
            return true; // it came from another record's result
        case NodeKind::Array:
            return array(node, value);
        default:
            return false;
        }
    }

    bool array(const Node &node, const Variant &value) {
        if (!value.isArray() || value.array().dims() != 1)
            return false;
        const VariantArray &a = value.array();
        qsizetype width = 0;
        for (const Node &child : node.children)
            width += child.kind == NodeKind::Colour ? 3 : 1;
        if (a.size() != width)
            return false;
        qsizetype i = 0;
        for (const Node &child : node.children) {
            if (child.kind == NodeKind::Colour) {
                qint64 colour = 0;
                for (int c = 0; c < 3; ++c) {
                    const qint32 component = a.at(i + c).toI4();
                    if (component < 0 || component > 255)
                        return false;
                    colour += qint64(component) << (8 * c);
                }
                if (!plan(child.row, Variant(qint32(colour))))
                    return false;
                i += 3;
            } else {
                if (!single(child, a.at(i)))
                    return false;
                ++i;
            }
        }
        return true;
    }

    const QList<PlannedWrite> &writes() const { return m_writes; }

private:
    // The row must be there and accept the value; tried on a copy so the row keeps its value.
    bool plan(int k, const Variant &value) {
        if (k >= m_params.Count())
            return false;
        const auto item = m_params.Item(Variant(qint32(k)));
        if (!item)
            return false;
        clsPropertyGridItem trial = *item;
        trial.setValue(value);
        m_writes.append({item, value});
        return true;
    }

    clsPropertyGridItems &m_params;
    QList<PlannedWrite> m_writes;
};

void collectRows(const Node &node, QList<int> &rows) {
    switch (node.kind) {
    case NodeKind::Row:
    case NodeKind::Colour:
    case NodeKind::List:
        rows.append(node.row);
        break;
    case NodeKind::Typed:
        rows.append(node.row);
        rows.append(node.typeRow);
        break;
    case NodeKind::Array:
        for (const Node &child : node.children)
            collectRows(child, rows);
        break;
    default:
        break;
    }
}

} // namespace

Variant FormParameter(qint32 code, const FormSource &source) {
    const Form *form = findForm(code);
    if (!form || !form->root)
        return Variant();
    QList<Formed> formed;
    FormReader(code, source).read(*form->root, formed);
    return toVariant(formed.front());
}

QString CallParameterText(qint32 code, const FormSource &source) {
    const Form *form = findForm(code);
    if (!form || !form->root || !form->callText)
        return QString();
    QList<Formed> formed;
    try {
        FormReader(code, source).read(*form->root, formed);
    } catch (const NoListEntry &) {
        return QString();
    }
    // The top-level elements stand bare between the parentheses; a value itself is the only one.
    const Formed &root = formed.front();
    const QList<Formed> top = form->root->kind == NodeKind::Array ? root.elements : QList<Formed>{root};
    QStringList parts;
    for (const Formed &element : top)
        parts.append(elementText(element));
    return parts.join(QStringLiteral(", "));
}

QString CallText(qint32 code, const QString &name, const FormSource &source) {
    return name + QLatin1Char('(') + CallParameterText(code, source) + QLatin1Char(')');
}

bool WriteParameterValues(qint32 code, const Variant &values, clsPropertyGridItems &params) {
    try {
        const Form *form = findForm(code);
        if (!form || !form->root || hasNoReverse(*form->root))
            return false;
        WritePlanner planner(params);
        if (!planner.single(*form->root, values))
            return false;
        for (const PlannedWrite &write : planner.writes())
            write.first->setValue(write.second);
        return true;
    } catch (...) {
        return false; // a refused conversion found while planning; nothing was written
    }
}

QList<int> FormRows(qint32 code) {
    QList<int> rows;
    const Form *form = findForm(code);
    if (form && form->root)
        collectRows(*form->root, rows);
    return rows;
}

bool HasParameterForm(qint32 code) {
    const Form *form = findForm(code);
    return form && form->root;
}
