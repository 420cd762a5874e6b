#pragma once

// The simulated engine behind CreateOzarEngine(), and the handle tests use to reach its world.

#include "platform/ozar/Ozar.h"
#include "platform/ozar/sim/SimWorld.h"

#include <QString>

#include <memory>

namespace ozarsim {

// Options of a provider, a file or a variable: "key=value" items separated by commas; a value in
// parentheses may hold commas ("Option=(a, b)"); "Database=" takes the rest of the text. Keys match
// without regard to case; values are trimmed.
class Options {
public:
    explicit Options(const QString &text);
    bool has(const QString &key) const;
    QString value(const QString &key) const;
    // A bare key, or one whose value is True/TRUE/1.
    bool flag(const QString &key) const;
    QStringList keys() const;

private:
    QList<std::pair<QString, QString>> m_items;
};

// Makes an engine on a fresh world. The environment may name a scenario file (GRAYLOOM_SIM) and a
// journal file (GRAYLOOM_SIM_JOURNAL); a bad scenario raises an automation error naming the file.
std::shared_ptr<OzarEngine> CreateSimEngine(std::shared_ptr<SimWorld> world = nullptr);

// The world behind an engine made by CreateSimEngine or CreateOzarEngine, or nullptr.
SimWorld *SimWorldOf(const std::shared_ptr<OzarEngine> &engine);

} // namespace ozarsim
