/*
 * One ProviderClock is shared by reference among all the wrappers. Every wrapped member call runs
 * through inside(), which opens a timed span only at depth zero. Objects returned by a call are
 * passed through wrap(), so everything reachable from the engine stays timed. wrap() picks the
 * wrapper class through WrapperOf. Advise wraps the program's handler so that each delivered
 * message is wrapped and the handler itself runs under outside(), which pauses the span around it.
 */
#pragma once

// Time spent inside the provider, for benchmarks that set the program's own work apart from it. The
// engine made by timedEngine() hands out objects that pass every member call on to the simulated
// engine and add the time it took to a ProviderClock, so whatever the program calls during a timed
// step (its command, the overlay's drawing, the BMP it reads back) counts as the provider's.

#include "platform/ozar/Ozar.h"

#include <QElapsedTimer>

#include <memory>
#include <utility>

class ProviderClock {
public:
    // The timer starts here, so every m_start and every elapsed reading is an offset from the
    // clock's construction.
    ProviderClock() { m_timer.start(); }
    // Nanoseconds spent inside provider calls since the last reset.
    qint64 nsecs() const { return m_total; }
    // Only the total is cleared. If a span is still open, its closing still adds from its old
    // m_start, so that span counts in full after the reset.
    void reset() { m_total = 0; }

    // Around one member call; a call made from inside another (none today) is not counted twice.
    template<typename F>
    decltype(auto) inside(F &&call) {
        // The destructor closes the span even if the call throws. For example, an outer call
        // raises the depth from 0 to 1 and records its start; a nested call raises it to 2, and on
        // return drops it to 1 and adds nothing. The outer destructor then adds the whole span
        // once.
        struct Scope {
            ProviderClock &clock;
            explicit Scope(ProviderClock &c) : clock(c) {
                if (clock.m_depth++ == 0)
                    clock.m_start = clock.m_timer.nsecsElapsed();
            }
            ~Scope() {
                if (--clock.m_depth == 0)
                    clock.m_total += clock.m_timer.nsecsElapsed() - clock.m_start;
            }
            Scope(const Scope &) = delete;
            Scope &operator=(const Scope &) = delete;
        } scope(*this);
        // The result is built before the scope's destructor runs, so copying or moving the
        // returned value falls inside the timed span.
        return std::forward<F>(call)();
    }
    // Around the program's handler of a message: its work is the program's even if the provider
    // called it from inside one of its members.
    template<typename F>
    void outside(F &&call) {
        // This adds the open span up to now and sets the depth to zero, so the handler's own
        // provider calls start fresh spans of their own. For example, a span opened at 100 ns with
        // the handler called at 400 ns adds 300 ns. If the message arrives outside any call, the
        // depth is 0, nothing is added and m_start is left alone.
        const int depth = std::exchange(m_depth, 0);
        if (depth > 0)
            m_total += m_timer.nsecsElapsed() - m_start;
        // The destructor puts back the saved depth and restarts the span from now, even if the
        // handler throws. The provider's remaining work is then counted, and the handler's time is
        // not.
        struct Resume {
            ProviderClock &clock;
            int depth;
            ~Resume() {
                clock.m_depth = depth;
                if (depth > 0)
                    clock.m_start = clock.m_timer.nsecsElapsed();
            }
        } resume{*this, depth};
        std::forward<F>(call)();
    }

private:
    QElapsedTimer m_timer;
    // The sum in nanoseconds of all closed spans.
    qint64 m_total = 0;
    // The timer reading taken when the outermost open span began.
    qint64 m_start = 0;
    // The nesting count of inside() calls; a span opens at 0→1 and closes at 1→0.
    int m_depth = 0;
};

namespace providerclock {

// Each wrapper keeps the object it stands for and the clock; the clock outlives the engine.
template<typename Base>
class Timed : public Base {
public:
    // The wrapper shares ownership of the object it forwards to. It does not check for null,
    // because wrap() never builds a wrapper around nothing.
    Timed(std::shared_ptr<Base> inner, ProviderClock &clock) : m_inner(std::move(inner)), m_clock(&clock) {}
    // Forwarded without timing, so type name queries never add to the clock.
    QString typeName() const override { return m_inner->typeName(); }

protected:
    // Declared const so const overrides can use it. It works because m_clock is a pointer, through
    // which the non-const inside() can be called.
    template<typename F>
    decltype(auto) timed(F &&call) const {
        return m_clock->inside(std::forward<F>(call));
    }
    // This hands the same clock to the wrappers of returned objects, so the whole object graph
    // adds to one total.
    ProviderClock &clock() const { return *m_clock; }
    std::shared_ptr<Base> m_inner;

private:
    ProviderClock *m_clock;
};

// Declared here so that the wrapper classes below can call it. It is defined at the end, once
// every wrapper type is complete for make_shared.
template<typename T>
std::shared_ptr<T> wrap(std::shared_ptr<T> inner, ProviderClock &clock);

// Forward declarations, so that WrapperOf can name each wrapper before that wrapper is defined.
template<typename T>
class TimedCollection;
class TimedMessage;
class TimedVariable;
class TimedFile;
class TimedCommand;
class TimedExtension;
class TimedRobot;
class TimedController;
class TimedWorkspace;
class TimedEngine;

// The wrapper of each interface.
template<typename T>
struct WrapperOf;
// The collection types returned by Files(), Variables() and the like resolve through this partial
// specialisation, whatever their element type.
template<typename T>
struct WrapperOf<OzarCollection<T>> {
    using type = TimedCollection<T>;
};
template<>
struct WrapperOf<OzarMessage> {
    using type = TimedMessage;
};
template<>
struct WrapperOf<OzarVariable> {
    using type = TimedVariable;
};
template<>
struct WrapperOf<OzarFile> {
    using type = TimedFile;
};
template<>
struct WrapperOf<OzarCommand> {
    using type = TimedCommand;
};
template<>
struct WrapperOf<OzarExtension> {
    using type = TimedExtension;
};
template<>
struct WrapperOf<OzarRobot> {
    using type = TimedRobot;
};
template<>
struct WrapperOf<OzarController> {
    using type = TimedController;
};
template<>
struct WrapperOf<OzarWorkspace> {
    using type = TimedWorkspace;
};
template<>
struct WrapperOf<OzarEngine> {
    using type = TimedEngine;
};

// Shared base for the interfaces that have an Index and a Name. Messages and the engine derive
// from Timed directly instead.
template<typename Base>
class TimedItem : public Timed<Base> {
public:
    using Timed<Base>::Timed;
    qint32 Index() const override {
        return this->timed([&] { return this->m_inner->Index(); });
    }
    QString Name() const override {
        return this->timed([&] { return this->m_inner->Name(); });
    }
};

template<typename T>
class TimedCollection final : public Timed<OzarCollection<T>> {
public:
    using Timed<OzarCollection<T>>::Timed;
    std::shared_ptr<T> Item(const Variant &indexOrName) override {
        // The element is wrapped as well, so calls on it are timed; a missing element stays
        // nullptr.
        return wrap(this->timed([&] { return this->m_inner->Item(indexOrName); }), this->clock());
    }
    qint32 Count() const override {
        return this->timed([&] { return this->m_inner->Count(); });
    }
    void Remove(const Variant &indexOrName) override {
        this->timed([&] { this->m_inner->Remove(indexOrName); });
    }
    void Clear() override {
        this->timed([&] { this->m_inner->Clear(); });
    }
    bool IsMember(const QString &name) const override {
        return this->timed([&] { return this->m_inner->IsMember(name); });
    }
};

class TimedMessage final : public Timed<OzarMessage> {
public:
    using Timed::Timed;
    qint32 Serial() const override {
        return timed([&] { return m_inner->Serial(); });
    }
    Variant DateTime() const override {
        return timed([&] { return m_inner->DateTime(); });
    }
    qint32 Number() const override {
        return timed([&] { return m_inner->Number(); });
    }
    Variant Value() const override {
        return timed([&] { return m_inner->Value(); });
    }
};

class TimedVariable final : public TimedItem<OzarVariable> {
public:
    using TimedItem::TimedItem;
    Variant Value() const override {
        return timed([&] { return m_inner->Value(); });
    }
    void SetValue(const Variant &value) override {
        timed([&] { m_inner->SetValue(value); });
    }
    qint32 ID() const override {
        return timed([&] { return m_inner->ID(); });
    }
    void SetID(const Variant &id) override {
        timed([&] { m_inner->SetID(id); });
    }
};

class TimedFile final : public TimedItem<OzarFile> {
public:
    using TimedItem::TimedItem;
    qint32 ID() const override {
        return timed([&] { return m_inner->ID(); });
    }
    void SetID(const Variant &id) override {
        timed([&] { m_inner->SetID(id); });
    }
    QString Help() const override {
        return timed([&] { return m_inner->Help(); });
    }
    Variant Value() const override {
        return timed([&] { return m_inner->Value(); });
    }
    void SetValue(const Variant &value) override {
        timed([&] { m_inner->SetValue(value); });
    }
    double LastModified() const override {
        return timed([&] { return m_inner->LastModified(); });
    }
    qint32 Size() const override {
        return timed([&] { return m_inner->Size(); });
    }
    Variant Execute(const QString &command, const Variant &parameter) override {
        return timed([&] { return m_inner->Execute(command, parameter); });
    }
};

class TimedCommand final : public TimedItem<OzarCommand> {
public:
    using TimedItem::TimedItem;
    Variant Parameters() const override {
        return timed([&] { return m_inner->Parameters(); });
    }
    void SetParameters(const Variant &parameters) override {
        timed([&] { m_inner->SetParameters(parameters); });
    }
    void Execute(const Variant &option) override {
        timed([&] { m_inner->Execute(option); });
    }
    Variant Result() const override {
        return timed([&] { return m_inner->Result(); });
    }
};

class TimedExtension final : public TimedItem<OzarExtension> {
public:
    using TimedItem::TimedItem;
    Variant Execute(const QString &command, const Variant &value) override {
        return timed([&] { return m_inner->Execute(command, value); });
    }
};

class TimedRobot final : public TimedItem<OzarRobot> {
public:
    using TimedItem::TimedItem;
    std::shared_ptr<OzarVariable> AddVariable(const QString &name, const QString &option) override {
        return wrap(timed([&] { return m_inner->AddVariable(name, option); }), clock());
    }
    std::shared_ptr<OzarVariables> Variables() override {
        return wrap(timed([&] { return m_inner->Variables(); }), clock());
    }
};

class TimedController final : public TimedItem<OzarController> {
public:
    using TimedItem::TimedItem;
    std::shared_ptr<OzarFile> AddFile(const QString &name, const QString &option) override {
        return wrap(timed([&] { return m_inner->AddFile(name, option); }), clock());
    }
    std::shared_ptr<OzarFiles> Files() override {
        return wrap(timed([&] { return m_inner->Files(); }), clock());
    }
    std::shared_ptr<OzarVariable> AddVariable(const QString &name, const QString &option) override {
        return wrap(timed([&] { return m_inner->AddVariable(name, option); }), clock());
    }
    std::shared_ptr<OzarVariables> Variables() override {
        return wrap(timed([&] { return m_inner->Variables(); }), clock());
    }
    std::shared_ptr<OzarCommand> AddCommand(const QString &name, const QString &option) override {
        return wrap(timed([&] { return m_inner->AddCommand(name, option); }), clock());
    }
    std::shared_ptr<OzarCommands> Commands() override {
        return wrap(timed([&] { return m_inner->Commands(); }), clock());
    }
    std::shared_ptr<OzarExtension> AddExtension(const QString &name, const QString &option) override {
        return wrap(timed([&] { return m_inner->AddExtension(name, option); }), clock());
    }
    std::shared_ptr<OzarExtensions> Extensions() override {
        return wrap(timed([&] { return m_inner->Extensions(); }), clock());
    }
    std::shared_ptr<OzarRobot> AddRobot(const QString &name, const QString &option) override {
        return wrap(timed([&] { return m_inner->AddRobot(name, option); }), clock());
    }
    std::shared_ptr<OzarRobots> Robots() override {
        return wrap(timed([&] { return m_inner->Robots(); }), clock());
    }
    Variant Execute(const QString &command, const Variant &parameter) override {
        return timed([&] { return m_inner->Execute(command, parameter); });
    }
    // The raw pointer is captured because the handler outlives this call. The clock is required to
    // outlive the engine that keeps the handler.
    qint32 Advise(OzarMessageHandler handler) override {
        ProviderClock *const c = &clock();
        OzarMessageHandler outer = [c, handler = std::move(handler)](const std::shared_ptr<OzarMessage> &m) {
            // Messages are wrapped, so the handler's calls on them count as the provider's.
            const std::shared_ptr<OzarMessage> message = wrap(m, *c);
            // The handler's own work is excluded from the clock even when the provider delivers
            // the message from inside one of its calls.
            c->outside([&] { handler(message); });
        };
        // Only the registration itself is timed, not later deliveries.
        return timed([&] { return m_inner->Advise(std::move(outer)); });
    }
    void Unadvise(qint32 cookie) override {
        timed([&] { m_inner->Unadvise(cookie); });
    }
};

class TimedWorkspace final : public TimedItem<OzarWorkspace> {
public:
    using TimedItem::TimedItem;
    std::shared_ptr<OzarController> AddController(const QString &name, const QString &progId,
                                                  const QString &machine, const QString &option) override {
        return wrap(timed([&] { return m_inner->AddController(name, progId, machine, option); }), clock());
    }
    std::shared_ptr<OzarControllers> Controllers() override {
        return wrap(timed([&] { return m_inner->Controllers(); }), clock());
    }
};

// The root of the wrapped graph. Workspaces is its one member call, and everything else is reached
// from it.
class TimedEngine final : public Timed<OzarEngine> {
public:
    using Timed::Timed;
    std::shared_ptr<OzarWorkspaces> Workspaces() override {
        return wrap(timed([&] { return m_inner->Workspaces(); }), clock());
    }
};

// Nothing stays nothing, so the program's checks for a missing object see what they would.
template<typename T>
std::shared_ptr<T> wrap(std::shared_ptr<T> inner, ProviderClock &clock) {
    // A null input gives a null output, never a wrapper around nothing.
    if (!inner)
        return nullptr;
    // For example, a shared_ptr<OzarRobot> becomes a TimedRobot, returned as shared_ptr<OzarRobot>
    // through the base conversion.
    return std::make_shared<typename WrapperOf<T>::type>(std::move(inner), clock);
}

} // namespace providerclock

// An engine whose every member call, and every call on an object reached through it, counts on clock.
inline std::shared_ptr<OzarEngine> timedEngine(std::shared_ptr<OzarEngine> engine, ProviderClock &clock) {
    // This returns nullptr when the engine is null; the clock must outlive the returned engine and
    // every object reached through it.
    return providerclock::wrap(std::move(engine), clock);
}
