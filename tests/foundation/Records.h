/*
 * Builds a three-level chain of records whose properties can be looked up at run time through a
 * PropertyTable. Each class extends its parent's table with its own entries, so a LegacyConnection
 * also carries those of Connection, Record and Object. The static classProperties() serves code
 * that knows the class, while the virtual properties() finds the table of the actual object behind
 * an Object reference. A new subclass with properties needs both functions.
 */
#pragma once

// Small records with declared properties, shaped like the stored connections and replies.

#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/Object.h"
#include "platform/foundation/PropertyTable.h"

class Record : public Object {
public:
    static const PropertyTable& classProperties() {
        // A local static is built once, on the first call, and asks for the parent's table while
        // doing so. Parents are thus ready before their children, whatever order the source files
        // are initialized in.
        static const PropertyTable table =
            PropertyTable::declare<Record>(Object::classProperties()).property("note", &Record::note);
        return table;
    }
    const PropertyTable& properties() const override { return classProperties(); }

    std::optional<std::string> note;
};

class Connection : public Record {
public:
    static const PropertyTable& classProperties() {
        // The entries cover several kinds of property: plain members, a getter and setter pair for
        // "secure", and the computed "label". The label has a null setter and no member behind it:
        // the name "box" gives "#box", and an absent name gives "#".
        static const PropertyTable table =
            PropertyTable::declare<Connection>(Record::classProperties())
                .property("id", &Connection::id, {.type = "T@\"NSNumber\""})
                .property("uid", &Connection::uid)
                .property("name", &Connection::name)
                .property("server", &Connection::server)
                .property("port", &Connection::port, {.type = "T@\"NSNumber\""})
                .property("password", &Connection::password, {.retention = PropertyRetention::Copy})
                .property("ssl", &Connection::ssl)
                .property("timeout", &Connection::timeout)
                .property("secure", &Connection::isSecure, &Connection::setSecure, {.getter = "isSecure"})
                .property("options", &Connection::options)
                .property("label", [](const Connection& c) { return "#" + c.name.value_or(""); }, nullptr)
                .property("done", &Connection::done);
        return table;
    }
    // Without this override a Connection seen as an Object would answer with Record's table and
    // lack its own entries.
    const PropertyTable& properties() const override { return classProperties(); }

    bool isSecure() const { return secure; }
    void setSecure(bool value) { secure = value; }

    // Value does not fix the kind of its content, so the table entry states NSNumber explicitly,
    // as it does for the port.
    Value id;
    std::optional<std::string> uid;
    std::optional<std::string> name;
    std::optional<std::string> server;
    Value port;
    std::optional<std::string> password;
    bool ssl = false;
    std::int64_t timeout = 15;
    bool secure = false;
    Value options;
    // Empty until assigned, and calling an empty std::function throws, so test it before the call.
    std::function<void()> done;
};

class LegacyConnection : public Connection {
public:
    static const PropertyTable& classProperties() {
        static const PropertyTable table =
            PropertyTable::declare<LegacyConnection>(Connection::classProperties()).property("legacy", &LegacyConnection::legacy);
        return table;
    }
    const PropertyTable& properties() const override { return classProperties(); }

    std::optional<std::string> legacy;
};

// Declares nothing of its own.
class Plain : public Object {};
