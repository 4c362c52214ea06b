#include "accessibility_bus.h"

#include "text_items.h"

#include <QAccessible>
#include <QClipboard>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QSysInfo>
#include <QWindow>
#include <QXmlStreamReader>

#include <algorithm>
#include <limits>
#include <mutex>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The connection that Qt's bridge opens to the accessibility bus, and where on it the bridge
// serves the elements: the application at the root, each other element under its id.
constexpr auto bus_name = "a11y"_L1;
constexpr auto tree_path = "/org/a11y/atspi/accessible"_L1;
constexpr auto root_path = "/org/a11y/atspi/accessible/root"_L1;
// Where the bridge serves its device event controller: the bridge itself, whose child serves the
// elements.
constexpr auto controller_path = "/org/a11y/atspi/registry/deviceeventcontroller"_L1;

constexpr auto introspectable = "org.freedesktop.DBus.Introspectable"_L1;
constexpr auto properties = "org.freedesktop.DBus.Properties"_L1;
constexpr auto peer = "org.freedesktop.DBus.Peer"_L1;
constexpr auto accessible = "org.a11y.atspi.Accessible"_L1;
constexpr auto application = "org.a11y.atspi.Application"_L1;
constexpr auto component = "org.a11y.atspi.Component"_L1;
constexpr auto action = "org.a11y.atspi.Action"_L1;
constexpr auto text = "org.a11y.atspi.Text"_L1;
constexpr auto editable_text = "org.a11y.atspi.EditableText"_L1;
constexpr auto value = "org.a11y.atspi.Value"_L1;

// What an element declares of one interface: each method with the signature of what it takes,
// each property with its type and whether it may be set.
struct Property {
    QString type;
    bool writable = false;
};
struct Interface {
    QString name;
    QHash<QString, QString> methods;
    QHash<QString, Property> properties;
};
// The interfaces an element offers, in the order it declares them.
using Interfaces = QList<Interface>;

[[nodiscard]] const Interface* interface_named(const Interfaces& offered, QStringView name) {
    const auto found = std::find_if(offered.begin(), offered.end(),
                                    [name](const Interface& known) { return known.name == name; });
    return found == offered.end() ? nullptr : &*found;
}

// The interfaces in an introspection, each method taking the arguments it declares as going in
// (which a method's arguments do unless they say otherwise).
[[nodiscard]] Interfaces interfaces_in(const QString& description) {
    Interfaces found;
    // The bridge describes an element's interfaces one after another, with no node around them.
    QXmlStreamReader reader(u"<node>"_s + description + u"</node>"_s);
    QString method;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement && reader.name() == "method"_L1)
            method.clear();
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        const QString name = attributes.value("name"_L1).toString();
        if (reader.name() == "interface"_L1) {
            found.append({name, {}, {}});
        } else if (found.isEmpty()) {
            continue;
        } else if (reader.name() == "method"_L1) {
            method = name;
            found.last().methods.insert(method, QString());
        } else if (reader.name() == "arg"_L1 && !method.isEmpty() &&
                   attributes.value("direction"_L1) != "out"_L1) {
            found.last().methods[method] += attributes.value("type"_L1);
        } else if (reader.name() == "property"_L1) {
            found.last().properties.insert(name,
                                           {attributes.value("type"_L1).toString(),
                                            attributes.value("access"_L1).contains("write"_L1)});
        }
    }
    return found;
}

// The interfaces the bridge serves for the element at `path`, as it declares them to the bus, and
// besides them the bus's own: the element's description, its properties and the questions of its
// peers, which the bus library answers where the request names the interface. The bridge also
// answers the list of an element's interfaces, which it does not declare.
[[nodiscard]] Interfaces interfaces_declared(const QDBusVirtualObject& bridge,
                                             const QString& path) {
    // The bridge writes the same description for every element with the same interfaces: few
    // descriptions, each read once.
    static QHash<QString, Interfaces> read;
    const QString description = bridge.introspect(path);
    auto known = read.constFind(description);
    if (known == read.constEnd()) {
        Interfaces declared = interfaces_in(description);
        for (Interface& interface : declared) {
            if (interface.name == accessible)
                interface.methods.insert(u"GetInterfaces"_s, QString());
        }
        declared.append({introspectable, {}, {}});
        declared.append({properties, {}, {}});
        declared.append({peer, {{u"Ping"_s, QString()}, {u"GetMachineId"_s, QString()}}, {}});
        known = read.insert(description, declared);
    }
    return *known;
}

// The interface among those offered that declares `name`, for a request that names none: a
// method's, or the standard interfaces' own.
[[nodiscard]] QString interface_with_method(const Interfaces& offered, const QString& name) {
    if (name == "Introspect"_L1)
        return introspectable;
    if (name == "Get"_L1 || name == "Set"_L1 || name == "GetAll"_L1)
        return properties;
    for (const Interface& candidate : offered) {
        if (candidate.methods.contains(name))
            return candidate.name;
    }
    return {};
}

// The offered interface with the property: the one named, or for no name, the first that has it.
[[nodiscard]] const Interface* interface_with_property(const Interfaces& offered,
                                                       const QString& named, const QString& name) {
    for (const Interface& candidate : offered) {
        if ((named.isEmpty() || candidate.name == named) && candidate.properties.contains(name))
            return &candidate;
    }
    return nullptr;
}

// A name sent from outside as an error repeats it: no longer than the bus lets a name of its own
// be, where a string sent may run to megabytes.
[[nodiscard]] QString echoed(const QString& sent) {
    constexpr qsizetype most = 255;
    if (sent.size() <= most)
        return sent;
    return sent.left(sent[most - 1].isHighSurrogate() ? most - 1 : most) + u'…';
}

// The element that a path names, as the bridge names them; none for a path that names none, or
// an element that has gone.
[[nodiscard]] QAccessibleInterface* element_at(QStringView path) {
    QAccessibleInterface* element = nullptr;
    if (path == root_path) {
        element = QAccessible::queryAccessibleInterface(qApp);
    } else if (path.startsWith(tree_path) && path.size() > tree_path.size() + 1 &&
               path[tree_path.size()] == u'/') {
        const QStringView id = path.sliced(tree_path.size() + 1);
        // The bridge names each element by its id as it writes the number; no other spelling of it
        // names one.
        bool number = false;
        const uint found = id.toUInt(&number);
        if (number && id == QString::number(found))
            element = QAccessible::accessibleInterface(found);
    }
    return element && element->isValid() ? element : nullptr;
}

// The D-Bus signature of a value sent inside a variant.
[[nodiscard]] QString signature_of(const QVariant& sent) {
    if (sent.metaType() == QMetaType::fromType<QDBusArgument>())
        return qvariant_cast<QDBusArgument>(sent).currentSignature();
    return QString::fromLatin1(QDBusMetaType::typeToSignature(sent.metaType()));
}

// One range of text within a rectangle, as the bus carries it: its offsets, its text and a value
// that no client reads.
struct BoundedRange {
    int start = 0;
    int end = 0;
    QString content;
};

QDBusArgument& operator<<(QDBusArgument& out, const BoundedRange& range) {
    out.beginStructure();
    out << range.start << range.end << range.content << QDBusVariant(0);
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, BoundedRange& range) {
    QDBusVariant unused;
    in.beginStructure();
    in >> range.start >> range.end >> range.content >> unused;
    in.endStructure();
    return in;
}

} // namespace

Q_DECLARE_METATYPE(BoundedRange)

namespace {

// The text boundaries the bus names, in the order it numbers them.
enum Boundary : uint {
    character,
    word_start,
    word_end,
    sentence_start,
    sentence_end,
    line_start,
    line_end,
};

// The coordinate types of the bus: the screen's, the element's window's and its parent's.
enum Coordinates : uint {
    screen_coordinates,
    window_coordinates,
    parent_coordinates,
    coordinate_types,
};

// How a rectangle's edges cut the text within it: a character cut by its left or top edge, by its
// right or bottom one, or by either, is left out; with no clipping, any character it touches is in.
constexpr uint clip_minimum = 1;
constexpr uint clip_maximum = 2;
constexpr uint clip_types = 4;

// Whether a character spanning `from` to `to` lies within `low` to `high` as the clipping says.
[[nodiscard]] bool within(qint64 from, qint64 to, qint64 low, qint64 high, uint clip) {
    if ((clip & clip_minimum) && from < low)
        return false;
    if ((clip & clip_maximum) && to > high)
        return false;
    return from == to ? from >= low && from <= high : from < high && to > low;
}

// One side of a rectangle from outside, from its lower edge to its higher, a negative length
// running back from where it starts; wide enough that no length sent can overflow it.
struct Span {
    qint64 low = 0;
    qint64 high = 0;
};
[[nodiscard]] Span span_of(int start, int length, qint64 shift) {
    const qint64 from = qint64(start) + shift;
    return length < 0 ? Span{from + length, from} : Span{from, from + length};
}

// Where coordinates of a type have their 0 on the screen: the screen's corner, the corner of the
// window that holds the element (the element itself, for a window), or its parent's; the screen's
// where the element has none.
[[nodiscard]] QPoint origin_of(QAccessibleInterface& element, uint coordinates) {
    if (coordinates == window_coordinates) {
        for (QAccessibleInterface* node = &element; node; node = node->parent()) {
            if (node->role() == QAccessible::Window)
                return node->rect().topLeft();
        }
    } else if (coordinates == parent_coordinates) {
        if (QAccessibleInterface* parent = element.parent())
            return parent->rect().topLeft();
    }
    return {};
}

// A coordinate moved by a distance, kept to what the bus carries: a point that far off lies
// outside everything either way.
[[nodiscard]] int moved(int coordinate, int by) {
    return static_cast<int>(std::clamp<qint64>(
        qint64(coordinate) + by, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// What a request does with coordinates of the type it names: takes a point (its x and y first),
// gives a rectangle back as one structure or as four numbers, or gives a point back; the ranges
// of text within a rectangle the guard finds itself.
enum class Uses { point, rectangle, rectangle_numbers, position, own };
struct CoordinateUse {
    QLatin1StringView interface;
    QLatin1StringView member;
    qsizetype type_at;
    Uses uses;
};
const CoordinateUse coordinate_uses[] = {
    {component, "Contains"_L1, 2, Uses::point},
    {component, "GetAccessibleAtPoint"_L1, 2, Uses::point},
    {component, "GetExtents"_L1, 0, Uses::rectangle},
    {component, "GetPosition"_L1, 0, Uses::position},
    {component, "SetExtents"_L1, 4, Uses::point},
    {component, "SetPosition"_L1, 2, Uses::point},
    {text, "GetCharacterExtents"_L1, 1, Uses::rectangle_numbers},
    {text, "GetOffsetAtPoint"_L1, 2, Uses::point},
    {text, "GetRangeExtents"_L1, 2, Uses::rectangle_numbers},
    {text, "GetBoundedRanges"_L1, 4, Uses::own},
};

[[nodiscard]] const CoordinateUse* coordinate_use(QStringView interface, QStringView member) {
    const auto found = std::find_if(std::begin(coordinate_uses), std::end(coordinate_uses),
                                    [&](const CoordinateUse& use) {
                                        return use.interface == interface && use.member == member;
                                    });
    return found == std::end(coordinate_uses) ? nullptr : found;
}

// A rectangle as the bus library hands it over: as it was sent within the process, or read from
// the bus.
[[nodiscard]] QRect rectangle_of(const QVariant& sent) {
    if (sent.metaType() == QMetaType::fromType<QDBusArgument>())
        return qdbus_cast<QRect>(qvariant_cast<QDBusArgument>(sent));
    return sent.toRect();
}

// A range of the text from outside, as the text interface takes it (range_within).
[[nodiscard]] std::pair<int, int> within_text(const QAccessibleTextInterface& text, int start,
                                              int end) {
    return range_within(start, end, text.characterCount());
}

// The code point of the character that holds `offset`, as the bus numbers characters; 0 past the
// text.
[[nodiscard]] int code_point_at(const QString& text, int offset) {
    if (offset < 0 || offset >= text.size())
        return 0;
    const QChar unit = text[offset];
    if (unit.isLowSurrogate() && offset > 0 && text[offset - 1].isHighSurrogate())
        return static_cast<int>(QChar::surrogateToUcs4(text[offset - 1], unit));
    if (unit.isHighSurrogate() && offset + 1 < text.size() && text[offset + 1].isLowSurrogate())
        return static_cast<int>(QChar::surrogateToUcs4(unit, text[offset + 1]));
    return unit.unicode();
}

// The error that answers a request the guard or the bridge refuses, sent where the request waits
// for a reply; the request is answered either way.
bool refuse(const QDBusMessage& request, const QDBusConnection& bus, const QDBusError& error) {
    if (request.isReplyRequired())
        bus.send(request.createErrorReply(error));
    return true;
}

// A request handed to the bridge. The bridge answers every method of its interfaces but for
// arguments it cannot take, such as an action the element does not have.
bool hand_to_bridge(QDBusVirtualObject& bridge, const QDBusMessage& request,
                    const QDBusConnection& bus) {
    if (!bridge.handleMessage(request, bus))
        return refuse(request, bus,
                      QDBusError(QDBusError::InvalidArgs,
                                 request.member() + " cannot be answered for these arguments"));
    return true;
}

// One request from the bus to an element, and the means to answer it.
class Call {
public:
    Call(const QDBusMessage& message, const QDBusConnection& bus, QAccessibleInterface& element,
         QDBusVirtualObject& bridge, bool& relaying, Interfaces offered, QString interface)
        : message_(message), bus_(bus), element_(element), bridge_(bridge), relaying_(relaying),
          offered_(std::move(offered)), interface_(std::move(interface)),
          arguments_(message.arguments()) {}

    [[nodiscard]] const QString& interface() const { return interface_; }
    [[nodiscard]] QString member() const { return message_.member(); }
    [[nodiscard]] QString signature() const { return message_.signature(); }
    [[nodiscard]] const Interfaces& offered() const { return offered_; }
    [[nodiscard]] QAccessibleInterface& element() const { return element_; }
    [[nodiscard]] int integer(qsizetype at) const { return arguments_.value(at).toInt(); }
    [[nodiscard]] uint natural(qsizetype at) const { return arguments_.value(at).toUInt(); }
    [[nodiscard]] QString string(qsizetype at) const { return arguments_.value(at).toString(); }
    [[nodiscard]] const QVariantList& arguments() const { return arguments_; }

    bool answer(const QVariantList& results = {}) const {
        if (message_.isReplyRequired())
            bus_.send(message_.createReply(results));
        return true;
    }
    bool refuse(QDBusError::ErrorType error, const QString& why) const {
        return ::refuse(message_, bus_, QDBusError(error, why));
    }

    // The request to the bridge as it came; the bridge answers it.
    bool pass_on() const {
        if (message_.interface().isEmpty())
            return pass_on(interface_, arguments_);
        return hand_to_bridge(bridge_, message_, bus_);
    }
    // The request with these arguments, or naming this interface, as the bridge answers it, and
    // its answer passed back: the results, or the error.
    bool pass_on(const QString& interface, const QVariantList& arguments) const {
        return pass_back(ask_bridge(interface, member(), arguments));
    }
    // An answer got for this request, its results or its error, as the answer to it.
    bool pass_back(const QDBusMessage& got) const {
        if (got.type() == QDBusMessage::ReplyMessage)
            return answer(got.arguments());
        return ::refuse(message_, bus_, QDBusError(got));
    }
    // The bridge's answer to a request of the guard's own for the same element, got within the
    // process. The bridge answers a request by sending its reply on the connection; Qt's bus
    // library keeps the reply to a request that the connection sends to its own name, and hands
    // such a request straight to the object at the path, the guard, without a message on the
    // bus. The guard hands it on to the bridge as it is: it has been checked as this request was.
    [[nodiscard]] QDBusMessage ask_bridge(const QString& interface, const QString& method,
                                          const QVariantList& arguments) const {
        QDBusMessage asked =
            QDBusMessage::createMethodCall(bus_.baseService(), message_.path(), interface, method);
        asked.setArguments(arguments);
        const bool was_relaying = std::exchange(relaying_, true);
        QDBusMessage got = bus_.call(asked);
        relaying_ = was_relaying;
        return got;
    }

private:
    const QDBusMessage& message_;
    const QDBusConnection& bus_;
    QAccessibleInterface& element_;
    QDBusVirtualObject& bridge_;
    bool& relaying_;
    const Interfaces offered_;
    const QString interface_;
    const QVariantList arguments_;
};

// A request in the window's or the parent's coordinates, asked of the element in the screen's,
// which the bridge answers for every element, and its answer moved back: the bridge moves only the
// top left corner of a rectangle that it gives in the window's, and takes the parent's for the
// screen's.
bool in_screen_coordinates(const Call& call, const CoordinateUse& use) {
    const QPoint origin = origin_of(call.element(), call.natural(use.type_at));
    QVariantList arguments = call.arguments();
    arguments[use.type_at] = uint(screen_coordinates);
    if (use.uses == Uses::point) {
        arguments[0] = moved(call.integer(0), origin.x());
        arguments[1] = moved(call.integer(1), origin.y());
        return call.pass_on(call.interface(), arguments);
    }
    QDBusMessage got = call.ask_bridge(call.interface(), call.member(), arguments);
    if (got.type() != QDBusMessage::ReplyMessage)
        return call.pass_back(got);
    QVariantList results = got.arguments();
    if (use.uses == Uses::rectangle) {
        QRect rectangle = rectangle_of(results.value(0));
        // An element that is not shown has no place in any coordinates.
        if (!rectangle.isNull())
            rectangle.translate(-origin);
        results[0] = QVariant::fromValue(rectangle);
    } else if (results.size() >= 2) {
        const bool none = use.uses == Uses::rectangle_numbers &&
                          std::all_of(results.begin(), results.end(),
                                      [](const QVariant& number) { return number.toInt() == 0; });
        if (!none) {
            results[0] = moved(results[0].toInt(), -origin.x());
            results[1] = moved(results[1].toInt(), -origin.y());
        }
    }
    return call.answer(results);
}

// Whether a request's coordinate type, and its clipping where it takes one, is one the bus names;
// the request refused where not. Coordinates other than the screen's are answered here.
[[nodiscard]] std::optional<bool> coordinates_request(const Call& call) {
    const CoordinateUse* use = coordinate_use(call.interface(), call.member());
    if (!use)
        return std::nullopt;
    const uint type = call.natural(use->type_at);
    if (type >= coordinate_types)
        return call.refuse(QDBusError::InvalidArgs, "No coordinate type " + QString::number(type));
    if (use->uses == Uses::own) {
        for (const qsizetype at : {use->type_at + 1, use->type_at + 2}) {
            if (call.natural(at) >= clip_types)
                return call.refuse(QDBusError::InvalidArgs,
                                   "No clipping type " + QString::number(call.natural(at)));
        }
        return std::nullopt;
    }
    if (type == screen_coordinates)
        return std::nullopt;
    return in_screen_coordinates(call, *use);
}

// The id the accessibility registry gives the application, which it sets once it knows of it.
int application_id = 0;

// A value set, as the element's value interface takes it.
bool set_current_value(const Call& call, const QVariant& value) {
    QAccessibleValueInterface* values = call.element().valueInterface();
    if (!values)
        return call.refuse(QDBusError::InvalidArgs, "The element takes no value");
    values->setCurrentValue(value.toDouble());
    return call.answer();
}

// A property's value as a read of it gives: the application's id as the guard keeps it, any other
// as the bridge gives it; none where the bridge gives none.
[[nodiscard]] std::optional<QVariant> property_value(const Call& call, const QString& interface,
                                                     const QString& name) {
    if (interface == application && name == "Id"_L1)
        return QVariant(application_id);
    const QDBusMessage got = call.ask_bridge(properties, u"Get"_s, {interface, name});
    if (got.type() != QDBusMessage::ReplyMessage)
        return std::nullopt;
    return qvariant_cast<QDBusVariant>(got.arguments().value(0)).variant();
}

// Properties: read one, all of an interface's, or set one that may be set, each of an interface
// the element offers, with a value of the property's own type.
bool properties_request(const Call& call) {
    const QString member = call.member();
    const QString signature = call.signature();
    const QString named = call.string(0);
    if (member == "GetAll"_L1) {
        if (signature != "s"_L1)
            return call.refuse(QDBusError::InvalidArgs, "GetAll takes the name of an interface");
        if (!named.isEmpty() && !interface_named(call.offered(), named))
            return call.refuse(QDBusError::UnknownInterface, "No interface " + echoed(named));
        QVariantMap all;
        for (const Interface& offered : call.offered()) {
            if (!named.isEmpty() && offered.name != named)
                continue;
            for (auto property = offered.properties.keyBegin();
                 property != offered.properties.keyEnd(); ++property) {
                if (const std::optional<QVariant> read =
                        property_value(call, offered.name, *property))
                    all.insert(*property, *read);
            }
        }
        return call.answer({QVariant::fromValue(all)});
    }
    if (member != "Get"_L1 && member != "Set"_L1)
        return call.refuse(QDBusError::UnknownMethod, "No method " + member + " in " + properties);
    const bool set = member == "Set"_L1;
    if (signature != (set ? "ssv"_L1 : "ss"_L1))
        return call.refuse(QDBusError::InvalidArgs,
                           member + (set ? " takes an interface, a property and its value"
                                         : " takes an interface and a property"));
    if (!named.isEmpty() && !interface_named(call.offered(), named))
        return call.refuse(QDBusError::UnknownInterface, "No interface " + echoed(named));
    const QString name = call.string(1);
    const Interface* owner = interface_with_property(call.offered(), named, name);
    if (!owner)
        return call.refuse(QDBusError::InvalidArgs, "No property " + echoed(name));
    const QVariant sent =
        set ? qvariant_cast<QDBusVariant>(call.arguments().value(2)).variant() : QVariant();
    if (set) {
        const Property& property = owner->properties[name];
        if (!property.writable)
            return call.refuse(QDBusError::InvalidArgs,
                               "The property " + echoed(name) + " is read-only");
        if (signature_of(sent) != property.type)
            return call.refuse(QDBusError::InvalidArgs, "The property " + echoed(name) +
                                                            " is of type \"" + property.type +
                                                            "\"");
    }
    // The guard keeps the application's id, which the bridge takes without ever answering, and
    // sets the current value, which the bridge takes only as a property.
    if (owner->name == application && name == "Id"_L1) {
        if (!set)
            return call.answer({QVariant::fromValue(QDBusVariant(application_id))});
        application_id = sent.toInt();
        return call.answer();
    }
    if (set)
        return set_current_value(call, sent);
    // The bridge reads a property only of the interface named.
    return named.isEmpty() ? call.pass_on(properties, {owner->name, name}) : call.pass_on();
}

// The word or sentence at, before or after an offset, counted as the bus defines it.
bool text_item_request(const Call& call, QAccessibleTextInterface& text, TextItem kind, int step) {
    const QString whole = text.text(0, text.characterCount());
    const ItemSpan item = text_item_at(whole, kind, call.integer(0), text.cursorPosition(), step);
    return call.answer(
        {whole.mid(std::max(item.start, 0), item.end - item.start), item.start, item.end});
}

// The ranges of the text drawn within a rectangle, each a run of characters side by side in the
// text, as the clipping along each axis admits them.
bool bounded_ranges_request(const Call& call, QAccessibleTextInterface& text) {
    const QPoint shift = origin_of(call.element(), call.natural(4));
    const Span columns = span_of(call.integer(0), call.integer(2), shift.x());
    const Span rows = span_of(call.integer(1), call.integer(3), shift.y());
    const uint across = call.natural(5);
    const uint down = call.natural(6);
    const int count = text.characterCount();
    const QString whole = text.text(0, count);
    QList<BoundedRange> ranges;
    int open = -1;
    for (int offset = 0; offset <= count; ++offset) {
        bool in = false;
        if (offset < count) {
            const QRect box = text.characterRect(offset);
            in = !box.isNull() &&
                 within(box.left(), qint64(box.left()) + box.width(), columns.low, columns.high,
                        across) &&
                 within(box.top(), qint64(box.top()) + box.height(), rows.low, rows.high, down);
        }
        if (in && open < 0) {
            open = offset;
        } else if (!in && open >= 0) {
            ranges.append({open, offset, whole.mid(open, offset - open)});
            open = -1;
        }
    }
    return call.answer({QVariant::fromValue(ranges)});
}

// Text: a range's end past the text is its end and a negative start its start, whatever the
// bridge would make of them (it walks every offset of a range up to its end); words and sentences
// as the bus counts them; the character at an offset as the code point it is.
bool text_request(const Call& call) {
    QAccessibleTextInterface* text = call.element().textInterface();
    if (!text)
        return call.pass_on();
    const QString member = call.member();
    if (member == "GetText"_L1) {
        const auto [start, end] = within_text(*text, call.integer(0), call.integer(1));
        return call.answer({text->text(start, end)});
    }
    if (member.startsWith("GetText"_L1) && member.endsWith("Offset"_L1)) {
        const int step = member == "GetTextBeforeOffset"_L1  ? -1
                         : member == "GetTextAfterOffset"_L1 ? 1
                                                             : 0;
        switch (call.natural(1)) {
        case word_start:
            return text_item_request(call, *text, TextItem::word_start, step);
        case word_end:
            return text_item_request(call, *text, TextItem::word_end, step);
        case sentence_start:
            return text_item_request(call, *text, TextItem::sentence_start, step);
        case sentence_end:
            return text_item_request(call, *text, TextItem::sentence_end, step);
        case character:
        case line_start:
        case line_end:
            return call.pass_on();
        default:
            return call.refuse(QDBusError::InvalidArgs,
                               "No text boundary " + QString::number(call.natural(1)));
        }
    }
    if (member == "GetCharacterAtOffset"_L1)
        return call.answer({code_point_at(text->text(0, text->characterCount()), call.integer(0))});
    if (member == "GetBoundedRanges"_L1)
        return bounded_ranges_request(call, *text);
    // The ranges of extents and selections, their two ends at `first` and after it.
    const qsizetype first = member == "GetRangeExtents"_L1 || member == "AddSelection"_L1 ? 0
                            : member == "SetSelection"_L1                                 ? 1
                                                                                          : -1;
    if (first >= 0) {
        const int start = call.integer(first);
        const int end = call.integer(first + 1);
        const auto [from, to] = within_text(*text, start, end);
        if (from != start || (to != end && end != -1)) {
            QVariantList arguments = call.arguments();
            arguments[first] = from;
            arguments[first + 1] = to;
            return call.pass_on(call.interface(), arguments);
        }
    }
    return call.pass_on();
}

// Whether the element takes edits: an editable text that is neither read-only nor disabled, as a
// field beneath a modal dialog is.
[[nodiscard]] bool takes_edits(QAccessibleInterface& element) {
    const QAccessible::State state = element.state();
    return state.editable && !state.readOnly && !state.disabled;
}

// Editable text, each request one edit of the element's own: text inserted no longer than the
// text sent, a range cut or deleted no further than the text's end, and the clipboard given only
// what a cut removes or a copy holds, so that an empty range leaves it as it was. An edit answers
// whether it was done: the text changed, or it was to change nothing and the element takes edits;
// an element that takes none, or has no room for what is inserted, answers false.
bool editable_text_request(const Call& call) {
    QAccessibleEditableTextInterface* editable = call.element().editableTextInterface();
    QAccessibleTextInterface* text = call.element().textInterface();
    if (!editable || !text)
        return call.pass_on();
    const QString member = call.member();
    const QString before = text->text(0, text->characterCount());
    const auto done = [&](bool changes) {
        return call.answer({text->text(0, text->characterCount()) != before ||
                            (!changes && takes_edits(call.element()))});
    };
    if (member == "SetTextContents"_L1) {
        editable->replaceText(0, text->characterCount(), call.string(0));
        return done(call.string(0) != before);
    }
    if (member == "InsertText"_L1) {
        // A negative length is the whole text, as the bridge and the desktop's own fields take it.
        QString inserted = call.string(1);
        if (call.integer(2) >= 0)
            inserted.truncate(call.integer(2));
        editable->insertText(call.integer(0), inserted);
        return done(!inserted.isEmpty());
    }
    if (member == "PasteText"_L1) {
        const QString pasted = QGuiApplication::clipboard()->text();
        editable->insertText(call.integer(0), pasted);
        return done(!pasted.isEmpty());
    }
    const auto [start, end] = within_text(*text, call.integer(0), call.integer(1));
    if (member == "DeleteText"_L1) {
        editable->deleteText(start, end);
        return done(start != end);
    }
    const QString taken = text->text(start, end);
    if (member == "CopyText"_L1) {
        if (!taken.isEmpty())
            QGuiApplication::clipboard()->setText(taken);
        return call.answer();
    }
    // A cut: what the element removes goes to the clipboard, and nothing where it removes nothing.
    const int count = text->characterCount();
    if (!taken.isEmpty())
        editable->deleteText(start, end);
    const bool cut = text->characterCount() < count;
    if (cut)
        QGuiApplication::clipboard()->setText(taken);
    return call.answer({cut});
}

// Stands at the bridge's place and takes every request to the elements first.
class BusGuard final : public QDBusVirtualObject {
public:
    explicit BusGuard(QDBusVirtualObject* bridge) : bridge_(bridge) {
        qDBusRegisterMetaType<BoundedRange>();
        qDBusRegisterMetaType<QList<BoundedRange>>();
    }

    // The bridge declares each element's interfaces; the tree's own node holds the root.
    [[nodiscard]] QString introspect(const QString& path) const override {
        if (path == tree_path)
            return QStringLiteral("  <node name=\"root\"/>\n");
        return bridge_ ? bridge_->introspect(path) : QString();
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& bus) override {
        if (message.type() != QDBusMessage::MethodCallMessage)
            return false;
        QDBusVirtualObject* bridge = bridge_for(bus);
        // A request of the guard's own, checked as the request it serves was.
        if (relaying_ && bridge)
            return hand_to_bridge(*bridge, message, bus);
        const QString path = message.path();
        const QString member = message.member();
        const bool introspection =
            member == "Introspect"_L1 && message.signature().isEmpty() &&
            (message.interface().isEmpty() || message.interface() == introspectable);
        QAccessibleInterface* element = element_at(path);
        if (!element || !bridge) {
            // The tree's own node holds no element, only the root below it, which the bus
            // library describes.
            if (path == tree_path && introspection)
                return false;
            return refuse(message, bus,
                          QDBusError(QDBusError::UnknownObject, "No element at " + echoed(path)));
        }
        Interfaces offered = interfaces_declared(*bridge, path);
        QString interface = message.interface();
        if (interface.isEmpty()) {
            interface = interface_with_method(offered, member);
            if (interface.isEmpty())
                return refuse(message, bus,
                              QDBusError(QDBusError::UnknownMethod, "No method " + member));
        }
        const Interface* known = interface_named(offered, interface);
        if (!known)
            return refuse(
                message, bus,
                QDBusError(QDBusError::UnknownInterface,
                           "The element at " + echoed(path) + " has no interface " + interface));
        if (interface == introspectable) {
            if (introspection)
                return false; // the bus library describes it, as the bridge declares it
            return refuse(message, bus,
                          member == "Introspect"_L1
                              ? QDBusError(QDBusError::InvalidArgs, "Introspect takes nothing")
                              : QDBusError(QDBusError::UnknownMethod, "No method " + member));
        }
        const bool declared = known->methods.contains(member);
        const QString takes = known->methods.value(member);
        const Call call(message, bus, *element, *bridge, relaying_, std::move(offered), interface);
        if (interface == properties)
            return properties_request(call);
        if (!declared)
            return call.refuse(QDBusError::UnknownMethod,
                               "No method " + member + " in " + interface);
        if (message.signature() != takes)
            return call.refuse(QDBusError::InvalidArgs, member + " takes \"" + takes +
                                                            "\", not \"" + message.signature() +
                                                            "\"");
        if (interface == peer)
            return member == "Ping"_L1
                       ? call.answer()
                       : call.answer({QString::fromLatin1(QSysInfo::machineUniqueId())});
        if (const std::optional<bool> answered = coordinates_request(call))
            return *answered;
        if (interface == text)
            return text_request(call);
        if (interface == editable_text)
            return editable_text_request(call);
        // The hub serves the bus on no address of its own: clients reach it through the bus.
        if (interface == application && member == "GetApplicationBusAddress"_L1)
            return call.answer({QString()});
        if (interface == value && member == "SetCurrentValue"_L1)
            return set_current_value(call, call.arguments().value(0));
        return call.pass_on();
    }

private:
    // The bridge serving the elements on this connection. Where the guard took its place before
    // it came, it is the child of the bridge's device event controller that serves them.
    [[nodiscard]] QDBusVirtualObject* bridge_for(const QDBusConnection& bus) {
        if (!bridge_) {
            if (const QObject* controller = bus.objectRegisteredAt(controller_path))
                bridge_ = controller->findChild<QDBusVirtualObject*>(QString(),
                                                                     Qt::FindDirectChildrenOnly);
        }
        return bridge_;
    }

    QPointer<QDBusVirtualObject> bridge_;
    // Whether the guard is asking the bridge a question of its own.
    bool relaying_ = false;
};

// Qt's bus library takes an empty signature sent as a value, which the bus carries, for an
// invalid one, and says so on standard error as it reads any message that holds one, before the
// guard sees the message. Anyone on the bus may send such a message as often as they like, and the
// guard answers it; the line names no fault of the hub's, so it is not written.
struct QuietBusReads {
    std::mutex mutex;
    QtMessageHandler next = nullptr;
};
QuietBusReads& quiet_bus_reads() {
    static QuietBusReads reads;
    return reads;
}
void drop_empty_signature_warning(QtMsgType type, const QMessageLogContext& context,
                                  const QString& message) {
    if (type == QtWarningMsg && message == R"(QDBusSignature: invalid signature "")"_L1)
        return;
    QtMessageHandler next = nullptr;
    {
        const std::lock_guard lock(quiet_bus_reads().mutex);
        next = quiet_bus_reads().next;
    }
    next(type, context, message);
}
void keep_bus_reads_quiet() {
    QuietBusReads& reads = quiet_bus_reads();
    const std::lock_guard lock(reads.mutex);
    reads.next = qInstallMessageHandler(drop_empty_signature_warning);
}

// Puts the guard at the bridge's place on the connection: in front of the bridge where it serves
// the elements already, else before it comes, so that it finds the place taken.
void stand_guard(QDBusConnection bus) {
    if (!bus.isConnected())
        return;
    QObject* standing = bus.objectRegisteredAt(tree_path);
    if (dynamic_cast<BusGuard*>(standing))
        return;
    auto* bridge = qobject_cast<QDBusVirtualObject*>(standing);
    if (standing && !bridge)
        return;
    if (bridge)
        bus.unregisterObject(tree_path);
    auto* guard = new BusGuard(bridge);
    if (bus.registerVirtualObject(tree_path, guard, QDBusConnection::SubPath)) {
        guard->setParent(qApp);
        return;
    }
    delete guard;
    if (bridge)
        bus.registerVirtualObject(tree_path, bridge, QDBusConnection::SubPath);
}

// The bridge starts to serve the bus as accessibility turns on, which it says first.
class BridgeWatch final : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override {
        if (active)
            stand_guard(QDBusConnection(bus_name));
    }
};

} // namespace

void guard_accessibility_bus() {
    static BridgeWatch watch;
    static bool watching = false;
    if (!std::exchange(watching, true)) {
        QAccessible::installActivationObserver(&watch);
        keep_bus_reads_quiet();
    }
    // The bridge serves the bus only while accessibility is on.
    if (QAccessible::isActive())
        stand_guard(QDBusConnection(bus_name));
}
