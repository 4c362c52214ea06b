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
#include <QPointer>
#include <QSysInfo>
#include <QWindow>

#include <algorithm>
#include <initializer_list>
#include <limits>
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

// A method and the signature of what it takes; a property, its type and whether it may be set.
struct Method {
    QLatin1StringView name;
    QLatin1StringView takes;
};
struct Property {
    QLatin1StringView name;
    QLatin1StringView type;
    bool writable = false;
};
struct Interface {
    QLatin1StringView name;
    std::initializer_list<Method> methods;
    std::initializer_list<Property> properties;
};

// What the bridge serves of each interface. The element's own list of interfaces says which of
// them it offers; the hub shows no table, so that interface is left out. Every element answers the
// bus's own questions of its peers, which the bus library answers where the request names the
// interface.
const Interface interfaces[] = {
    {peer, {{"Ping"_L1, ""_L1}, {"GetMachineId"_L1, ""_L1}}, {}},
    {accessible,
     {{"GetChildAtIndex"_L1, "i"_L1},
      {"GetChildren"_L1, ""_L1},
      {"GetIndexInParent"_L1, ""_L1},
      {"GetRelationSet"_L1, ""_L1},
      {"GetRole"_L1, ""_L1},
      {"GetRoleName"_L1, ""_L1},
      {"GetLocalizedRoleName"_L1, ""_L1},
      {"GetState"_L1, ""_L1},
      {"GetAttributes"_L1, ""_L1},
      {"GetApplication"_L1, ""_L1},
      {"GetInterfaces"_L1, ""_L1}},
     {{"Name"_L1, "s"_L1},
      {"Description"_L1, "s"_L1},
      {"Parent"_L1, "(so)"_L1},
      {"ChildCount"_L1, "i"_L1}}},
    {application,
     {{"GetLocale"_L1, "u"_L1}, {"GetApplicationBusAddress"_L1, ""_L1}},
     {{"ToolkitName"_L1, "s"_L1}, {"Version"_L1, "s"_L1}, {"Id"_L1, "i"_L1, true}}},
    {component,
     {{"Contains"_L1, "iiu"_L1},
      {"GetAccessibleAtPoint"_L1, "iiu"_L1},
      {"GetExtents"_L1, "u"_L1},
      {"GetPosition"_L1, "u"_L1},
      {"GetSize"_L1, ""_L1},
      {"GetLayer"_L1, ""_L1},
      {"GetMDIZOrder"_L1, ""_L1},
      {"GrabFocus"_L1, ""_L1},
      {"GetAlpha"_L1, ""_L1},
      {"SetExtents"_L1, "iiiiu"_L1},
      {"SetPosition"_L1, "iiu"_L1},
      {"SetSize"_L1, "ii"_L1}},
     {}},
    {action,
     {{"GetDescription"_L1, "i"_L1},
      {"GetName"_L1, "i"_L1},
      {"GetKeyBinding"_L1, "i"_L1},
      {"GetActions"_L1, ""_L1},
      {"DoAction"_L1, "i"_L1}},
     {{"NActions"_L1, "i"_L1}}},
    {text,
     {{"GetText"_L1, "ii"_L1},
      {"SetCaretOffset"_L1, "i"_L1},
      {"GetTextBeforeOffset"_L1, "iu"_L1},
      {"GetTextAtOffset"_L1, "iu"_L1},
      {"GetTextAfterOffset"_L1, "iu"_L1},
      {"GetCharacterAtOffset"_L1, "i"_L1},
      {"GetAttributeValue"_L1, "is"_L1},
      {"GetAttributes"_L1, "i"_L1},
      {"GetAttributeRun"_L1, "ib"_L1},
      {"GetDefaultAttributes"_L1, ""_L1},
      {"GetDefaultAttributeSet"_L1, ""_L1},
      {"GetCharacterExtents"_L1, "iu"_L1},
      {"GetOffsetAtPoint"_L1, "iiu"_L1},
      {"GetNSelections"_L1, ""_L1},
      {"GetSelection"_L1, "i"_L1},
      {"AddSelection"_L1, "ii"_L1},
      {"RemoveSelection"_L1, "i"_L1},
      {"SetSelection"_L1, "iii"_L1},
      {"GetRangeExtents"_L1, "iiu"_L1},
      {"GetBoundedRanges"_L1, "iiiiuuu"_L1}},
     {{"CharacterCount"_L1, "i"_L1}, {"CaretOffset"_L1, "i"_L1}}},
    {editable_text,
     {{"SetTextContents"_L1, "s"_L1},
      {"InsertText"_L1, "isi"_L1},
      {"CopyText"_L1, "ii"_L1},
      {"CutText"_L1, "ii"_L1},
      {"DeleteText"_L1, "ii"_L1},
      {"PasteText"_L1, "i"_L1}},
     {}},
    {value,
     {{"SetCurrentValue"_L1, "d"_L1}},
     {{"MinimumValue"_L1, "d"_L1},
      {"MaximumValue"_L1, "d"_L1},
      {"MinimumIncrement"_L1, "d"_L1},
      {"CurrentValue"_L1, "d"_L1, true}}},
};

[[nodiscard]] const Interface* interface_named(QStringView name) {
    const auto found = std::find_if(std::begin(interfaces), std::end(interfaces),
                                    [name](const Interface& known) { return known.name == name; });
    return found == std::end(interfaces) ? nullptr : found;
}

[[nodiscard]] const Method* method_named(const Interface& interface, QStringView name) {
    const auto found = std::find_if(interface.methods.begin(), interface.methods.end(),
                                    [name](const Method& method) { return method.name == name; });
    return found == interface.methods.end() ? nullptr : found;
}

[[nodiscard]] const Property* property_named(const Interface& interface, QStringView name) {
    const auto found =
        std::find_if(interface.properties.begin(), interface.properties.end(),
                     [name](const Property& property) { return property.name == name; });
    return found == interface.properties.end() ? nullptr : found;
}

// The interface among those offered that declares `name`, for a request that names none: a
// method's, or the standard interfaces' own.
[[nodiscard]] QString interface_with_method(const QStringList& offered, QStringView name) {
    if (name == "Introspect"_L1)
        return introspectable;
    if (name == "Get"_L1 || name == "Set"_L1 || name == "GetAll"_L1)
        return properties;
    for (const QString& candidate : offered) {
        const Interface* known = interface_named(candidate);
        if (known && method_named(*known, name))
            return candidate;
    }
    return {};
}

// The offered interface with the property: the one named, or for no name, the first that has it.
[[nodiscard]] const Interface* interface_with_property(const QStringList& offered,
                                                       const QString& named, QStringView name) {
    for (const QString& candidate : offered) {
        if (!named.isEmpty() && candidate != named)
            continue;
        const Interface* known = interface_named(candidate);
        if (known && property_named(*known, name))
            return known;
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

// The interfaces the bridge serves for the element at `path`, as it declares them to the bus.
[[nodiscard]] QStringList interfaces_declared(const QDBusVirtualObject& bridge,
                                              const QString& path) {
    QStringList declared;
    const QString described = bridge.introspect(path);
    constexpr auto opening = "<interface name=\""_L1;
    for (qsizetype at = described.indexOf(opening); at >= 0; at = described.indexOf(opening, at)) {
        at += opening.size();
        const qsizetype end = described.indexOf(u'"', at);
        if (end < 0)
            break;
        declared.append(described.sliced(at, end - at));
    }
    return declared;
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

// A range of the text from outside, as the text interface takes it: an end past the text, or
// negative, is the text's end, and a negative start its start.
[[nodiscard]] std::pair<int, int> within_text(const QAccessibleTextInterface& text, int start,
                                              int end) {
    const int count = text.characterCount();
    return {std::clamp(start, 0, count), end < 0 || end > count ? count : end};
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

// One request from the bus to an element, and the means to answer it.
class Call {
public:
    Call(const QDBusMessage& message, const QDBusConnection& bus, QAccessibleInterface& element,
         QDBusVirtualObject& bridge, QStringList offered, QString interface)
        : message_(message), bus_(bus), element_(element), bridge_(bridge),
          offered_(std::move(offered)), interface_(std::move(interface)),
          arguments_(message.arguments()) {}

    [[nodiscard]] const QString& interface() const { return interface_; }
    [[nodiscard]] QString member() const { return message_.member(); }
    [[nodiscard]] QString signature() const { return message_.signature(); }
    [[nodiscard]] const QStringList& offered() const { return offered_; }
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
        if (message_.isReplyRequired())
            bus_.send(message_.createErrorReply(error, why));
        return true;
    }

    // The request to the bridge as it came. The bridge answers every method of its interfaces
    // but for arguments it cannot take, such as an action the element does not have.
    bool pass_on() const {
        if (message_.interface().isEmpty())
            return pass_on(interface_, arguments_);
        if (!bridge_.handleMessage(message_, bus_))
            return refuse(QDBusError::InvalidArgs,
                          member() + " cannot be answered for these arguments");
        return true;
    }
    // The request with these arguments, or naming this interface, as the element at the same
    // path answers it, and its answer passed back: the results, or the error.
    bool pass_on(const QString& interface, const QVariantList& arguments) const {
        return pass_back(ask_self(interface, member(), arguments));
    }
    // An answer got for this request, its results or its error, as the answer to it.
    bool pass_back(const QDBusMessage& got) const {
        if (got.type() == QDBusMessage::ReplyMessage)
            return answer(got.arguments());
        if (message_.isReplyRequired())
            bus_.send(message_.createErrorReply(got.errorName(), got.errorMessage()));
        return true;
    }
    // The same element asked through the connection itself: Qt's bus library hands a request to
    // the connection's own name straight to the object that serves it, here the guard again,
    // and hands back the answer that object sends.
    [[nodiscard]] QDBusMessage ask_self(const QString& interface, const QString& method,
                                        const QVariantList& arguments) const {
        QDBusMessage asked =
            QDBusMessage::createMethodCall(bus_.baseService(), message_.path(), interface, method);
        asked.setArguments(arguments);
        return bus_.call(asked);
    }

private:
    const QDBusMessage& message_;
    const QDBusConnection& bus_;
    QAccessibleInterface& element_;
    QDBusVirtualObject& bridge_;
    const QStringList offered_;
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
    QDBusMessage got = call.ask_self(call.interface(), call.member(), arguments);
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

// Properties: read one, all of an interface's, or set one that may be set, each of an interface
// the element offers, with a value of the property's own type.
bool properties_request(const Call& call) {
    const QString member = call.member();
    const QString signature = call.signature();
    const QString named = call.string(0);
    if (member == "GetAll"_L1) {
        if (signature != "s"_L1)
            return call.refuse(QDBusError::InvalidArgs, "GetAll takes the name of an interface");
        if (!named.isEmpty() && !call.offered().contains(named))
            return call.refuse(QDBusError::UnknownInterface, "No interface " + echoed(named));
        QVariantMap all;
        for (const QString& offered : call.offered()) {
            const Interface* known = interface_named(offered);
            if (!known || (!named.isEmpty() && offered != named))
                continue;
            for (const Property& property : known->properties) {
                const QDBusMessage got =
                    call.ask_self(properties, "Get"_L1, {offered, QString(property.name)});
                if (got.type() == QDBusMessage::ReplyMessage)
                    all.insert(property.name,
                               qvariant_cast<QDBusVariant>(got.arguments().value(0)).variant());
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
    if (!named.isEmpty() && !call.offered().contains(named))
        return call.refuse(QDBusError::UnknownInterface, "No interface " + echoed(named));
    const QString name = call.string(1);
    const Interface* owner = interface_with_property(call.offered(), named, name);
    if (!owner)
        return call.refuse(QDBusError::InvalidArgs, "No property " + echoed(name));
    const QVariant sent =
        set ? qvariant_cast<QDBusVariant>(call.arguments().value(2)).variant() : QVariant();
    if (set) {
        const Property& property = *property_named(*owner, name);
        if (!property.writable)
            return call.refuse(QDBusError::InvalidArgs,
                               "The property " + echoed(name) + " is read-only");
        if (signature_of(sent) != property.type)
            return call.refuse(QDBusError::InvalidArgs, "The property " + echoed(name) +
                                                            " is of type \"" + property.type +
                                                            "\"");
    }
    if (named.isEmpty()) {
        QVariantList arguments = call.arguments();
        arguments[0] = QString(owner->name);
        return call.pass_on(properties, arguments);
    }
    // The guard keeps the application's id, which the bridge takes without ever answering, and
    // sets the current value, which the bridge takes only as a property.
    if (owner->name == application && name == "Id"_L1) {
        if (!set)
            return call.answer({QVariant::fromValue(QDBusVariant(application_id))});
        application_id = sent.toInt();
        return call.answer();
    }
    return set ? set_current_value(call, sent) : call.pass_on();
}

// The word or sentence at, before or after an offset, counted as the bus defines it; -1 for the
// offset is the text's end and -2 the caret, as for every other text item.
bool text_item_request(const Call& call, QAccessibleTextInterface& text, TextItem kind, int step) {
    const QString whole = text.text(0, text.characterCount());
    const int offset = call.integer(0);
    const int at = offset == -2   ? text.cursorPosition()
                   : offset == -1 ? static_cast<int>(whole.size())
                                  : offset;
    const ItemSpan item = item_around(text_item_bounds(whole, kind), at, step);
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

// Editable text, each request one edit of the element's own: text inserted no longer than the
// text sent, a range cut or deleted no further than the text's end, and the clipboard given only
// what a cut removes or a copy holds, so that an empty range leaves it as it was.
bool editable_text_request(const Call& call) {
    QAccessibleEditableTextInterface* editable = call.element().editableTextInterface();
    QAccessibleTextInterface* text = call.element().textInterface();
    if (!editable || !text)
        return call.pass_on();
    const QString member = call.member();
    if (member == "SetTextContents"_L1) {
        editable->replaceText(0, text->characterCount(), call.string(0));
        return call.answer({true});
    }
    if (member == "InsertText"_L1) {
        // A negative length is the whole text, as the bridge and the desktop's own fields take it.
        QString inserted = call.string(1);
        if (call.integer(2) >= 0)
            inserted.truncate(call.integer(2));
        editable->insertText(call.integer(0), inserted);
        return call.answer({true});
    }
    if (member == "PasteText"_L1) {
        editable->insertText(call.integer(0), QGuiApplication::clipboard()->text());
        return call.answer({true});
    }
    const auto [start, end] = within_text(*text, call.integer(0), call.integer(1));
    if (member == "DeleteText"_L1) {
        editable->deleteText(start, end);
        return call.answer({true});
    }
    const QString taken = text->text(start, end);
    if (member == "CopyText"_L1) {
        if (!taken.isEmpty())
            QGuiApplication::clipboard()->setText(taken);
        return call.answer();
    }
    // A cut: what the element removes goes to the clipboard, and nothing where it removes nothing.
    const int before = text->characterCount();
    if (!taken.isEmpty())
        editable->deleteText(start, end);
    const bool cut = text->characterCount() < before;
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
        const QString path = message.path();
        const QString member = message.member();
        const bool introspection =
            member == "Introspect"_L1 && message.signature().isEmpty() &&
            (message.interface().isEmpty() || message.interface() == introspectable);
        QAccessibleInterface* element = element_at(path);
        QDBusVirtualObject* bridge = bridge_for(bus);
        if (!element || !bridge) {
            // The tree's own node holds no element, only the root below it, which the bus
            // library describes.
            if (path == tree_path && introspection)
                return false;
            return refuse(message, bus, QDBusError::UnknownObject, "No element at " + echoed(path));
        }
        QStringList offered = interfaces_declared(*bridge, path);
        offered.append({introspectable, properties, peer});
        QString interface = message.interface();
        if (interface.isEmpty()) {
            interface = interface_with_method(offered, member);
            if (interface.isEmpty())
                return refuse(message, bus, QDBusError::UnknownMethod, "No method " + member);
        }
        if (!offered.contains(interface))
            return refuse(message, bus, QDBusError::UnknownInterface,
                          "The element at " + echoed(path) + " has no interface " + interface);
        if (interface == introspectable) {
            if (introspection)
                return false; // the bus library describes it, as the bridge declares it
            return refuse(
                message, bus,
                member == "Introspect"_L1 ? QDBusError::InvalidArgs : QDBusError::UnknownMethod,
                member == "Introspect"_L1 ? "Introspect takes nothing" : "No method " + member);
        }
        const Call call(message, bus, *element, *bridge, offered, interface);
        if (interface == properties)
            return message.interface().isEmpty() ? call.pass_on(properties, call.arguments())
                                                 : properties_request(call);
        const Interface* known = interface_named(interface);
        const Method* method = known ? method_named(*known, member) : nullptr;
        if (!method)
            return call.refuse(QDBusError::UnknownMethod,
                               "No method " + member + " in " + interface);
        if (message.signature() != method->takes)
            return call.refuse(QDBusError::InvalidArgs, member + " takes \"" + method->takes +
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
    static bool refuse(const QDBusMessage& message, const QDBusConnection& bus,
                       QDBusError::ErrorType error, const QString& why) {
        if (message.isReplyRequired())
            bus.send(message.createErrorReply(error, why));
        return true;
    }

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
};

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
    if (!std::exchange(watching, true))
        QAccessible::installActivationObserver(&watch);
    // The bridge serves the bus only while accessibility is on.
    if (QAccessible::isActive())
        stand_guard(QDBusConnection(bus_name));
}
