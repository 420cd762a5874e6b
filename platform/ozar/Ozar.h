#pragma once

// The object model of the Ozar controller-access middleware, as the system uses it. Every member may
// raise an AutomationError (number and description). Object references are shared pointers: an
// object lives while someone holds it, and a collection's Remove releases its own reference.

#include "platform/Variant.h"

#include <QString>

#include <functional>
#include <memory>

class OzarWorkspace;
class OzarController;
class OzarFile;
class OzarVariable;
class OzarCommand;
class OzarExtension;
class OzarRobot;
class OzarMessage;

// Items have a position in their collection (0-based) and a name.
class OzarItem : public AutomationObject {
public:
    virtual qint32 Index() const = 0;
    virtual QString Name() const = 0;
};

// Collections take an index (a number) or a name (a text) wherever they look an item up. Names match
// without regard to case.
template<typename T>
class OzarCollection : public AutomationObject {
public:
    virtual std::shared_ptr<T> Item(const Variant &indexOrName) = 0;
    virtual qint32 Count() const = 0;
    virtual void Remove(const Variant &indexOrName) = 0;
    virtual void Clear() = 0;
    virtual bool IsMember(const QString &name) const = 0;
};

using OzarWorkspaces = OzarCollection<OzarWorkspace>;
using OzarControllers = OzarCollection<OzarController>;
using OzarFiles = OzarCollection<OzarFile>;
using OzarVariables = OzarCollection<OzarVariable>;
using OzarCommands = OzarCollection<OzarCommand>;
using OzarExtensions = OzarCollection<OzarExtension>;
using OzarRobots = OzarCollection<OzarRobot>;

class OzarEngine : public AutomationObject {
public:
    virtual std::shared_ptr<OzarWorkspaces> Workspaces() = 0;
};

class OzarWorkspace : public OzarItem {
public:
    // Connects a controller of the provider named by its ProgID; machine is "" for this computer.
    virtual std::shared_ptr<OzarController> AddController(const QString &name, const QString &progId,
                                                          const QString &machine, const QString &option) = 0;
    virtual std::shared_ptr<OzarControllers> Controllers() = 0;
};

class OzarMessage : public AutomationObject {
public:
    virtual qint32 Serial() const = 0;
    virtual Variant DateTime() const = 0;
    virtual qint32 Number() const = 0;
    virtual Variant Value() const = 0;
};

using OzarMessageHandler = std::function<void(const std::shared_ptr<OzarMessage> &)>;

class OzarController : public OzarItem {
public:
    virtual std::shared_ptr<OzarFile> AddFile(const QString &name, const QString &option = QString()) = 0;
    virtual std::shared_ptr<OzarFiles> Files() = 0;
    virtual std::shared_ptr<OzarVariable> AddVariable(const QString &name,
                                                      const QString &option = QString()) = 0;
    virtual std::shared_ptr<OzarVariables> Variables() = 0;
    virtual std::shared_ptr<OzarCommand> AddCommand(const QString &name,
                                                    const QString &option = QString()) = 0;
    virtual std::shared_ptr<OzarCommands> Commands() = 0;
    virtual std::shared_ptr<OzarExtension> AddExtension(const QString &name, const QString &option) = 0;
    virtual std::shared_ptr<OzarExtensions> Extensions() = 0;
    virtual std::shared_ptr<OzarRobot> AddRobot(const QString &name, const QString &option = QString()) = 0;
    virtual std::shared_ptr<OzarRobots> Robots() = 0;
    // A provider command on the controller itself.
    virtual Variant Execute(const QString &command, const Variant &parameter = Variant()) = 0;

    // The OnMessage event: handlers are called on the user-interface thread, one message at a time,
    // while the controller's "@EVENT_ENABLED" is True. Returns a cookie for Unadvise.
    virtual qint32 Advise(OzarMessageHandler handler) = 0;
    virtual void Unadvise(qint32 cookie) = 0;
};

class OzarFile : public OzarItem {
public:
    // The image memory the file addresses.
    virtual qint32 ID() const = 0;
    // A number, or a numeric text, naming an image memory.
    virtual void SetID(const Variant &id) = 0;
    virtual QString Help() const = 0;
    // The memory as a whole BMP file (a byte array), or Empty when it holds no image.
    virtual Variant Value() const = 0;
    virtual void SetValue(const Variant &value) = 0;
    // A date-time that grows whenever the memory's pixels change.
    virtual double LastModified() const = 0;
    // The size of the image data in bytes.
    virtual qint32 Size() const = 0;
    // A provider command on the file's memory; the parameter may be omitted (Empty).
    virtual Variant Execute(const QString &command, const Variant &parameter = Variant()) = 0;
};

class OzarVariable : public OzarItem {
public:
    virtual Variant Value() const = 0;
    virtual void SetValue(const Variant &value) = 0;
    // The element of an array variable that Value reads and writes.
    virtual qint32 ID() const = 0;
    virtual void SetID(const Variant &id) = 0;
};

class OzarCommand : public OzarItem {
public:
    virtual Variant Parameters() const = 0;
    virtual void SetParameters(const Variant &parameters) = 0;
    virtual void Execute(const Variant &option) = 0;
    virtual Variant Result() const = 0;
};

class OzarExtension : public OzarItem {
public:
    virtual Variant Execute(const QString &command, const Variant &value) = 0;
};

class OzarRobot : public OzarItem {
public:
    virtual std::shared_ptr<OzarVariable> AddVariable(const QString &name,
                                                      const QString &option = QString()) = 0;
    virtual std::shared_ptr<OzarVariables> Variables() = 0;
};

// Creates the engine. The system has one per process.
std::shared_ptr<OzarEngine> CreateOzarEngine();
