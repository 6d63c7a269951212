/*
 * Keeps ownership and names of components outside the objects themselves, in small helper QObjects
 * attached as children: a list on the owner, and a record with owner and name on the component.
 * The helpers are created on first need and die with the object they hang on. Lookups by name walk
 * the owner's list, and naming a component relies on that lookup to keep names unique, so a
 * component has to be inserted before its name can be checked against its siblings.
 */
#include "platform/vcl/VclComponent.h"

#include "platform/text/Cp1251.h"

#include <QPointer>

namespace vcl {
namespace {

// Kept as a child of the owner: its components in order.
class ComponentList : public QObject {
public:
    explicit ComponentList(QObject *owner) : QObject(owner) {}
    QList<QPointer<QObject>> items;

    // Destroyed components leave null pointers behind; this drops them and keeps the order of the
    // rest.
    void prune() { items.removeIf([](const QPointer<QObject> &p) { return p.isNull(); }); }
};

// Kept as a child of the component: its owner and name.
class ComponentRecord : public QObject {
public:
    explicit ComponentRecord(QObject *component) : QObject(component) {}
    QPointer<QObject> owner;
    std::string name;
};

// The helper classes have no Q_OBJECT, so dynamic_cast tells them from other children. A null
// object has no record.
template <class T>
T *findRecord(const QObject *object)
{
    if (!object) return nullptr;
    for (QObject *child : object->children())
        if (T *record = dynamic_cast<T *>(child)) return record;
    return nullptr;
}

template <class T>
T *ensureRecord(QObject *object)
{
    T *record = findRecord<T>(object);
    return record ? record : new T(object);
}

} // namespace

bool IsValidIdent(std::string_view name)
{
    auto letter = [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        // "Edit1" passes and "1Edit" fails, since a digit is accepted only after the first
        // position.
        if (!letter(c) && !(i > 0 && c >= '0' && c <= '9')) return false;
    }
    return true;
}

void InsertComponent(QObject *owner, QObject *component)
{
    if (!owner || !component || Owner(component) == owner) return;
    ComponentList *list = ensureRecord<ComponentList>(owner);
    list->prune();
    list->items.append(component);
    ensureRecord<ComponentRecord>(component)->owner = owner;
}

// A snapshot of plain pointers: components destroyed earlier are skipped, but one destroyed later
// is not cleared from the returned list.
QList<QObject *> Components(const QObject *owner)
{
    QList<QObject *> result;
    if (const ComponentList *list = findRecord<ComponentList>(owner))
        for (const QPointer<QObject> &p : list->items)
            if (p) result.append(p.data());
    return result;
}

QObject *Owner(const QObject *component)
{
    const ComponentRecord *record = findRecord<ComponentRecord>(component);
    return record ? record->owner.data() : nullptr;
}

std::string ComponentName(const QObject *component)
{
    const ComponentRecord *record = findRecord<ComponentRecord>(component);
    return record ? record->name : std::string();
}

QObject *FindComponent(const QObject *owner, std::string_view name)
{
    for (QObject *c : Components(owner))
        if (cp1251::equalsIgnoreCase(ComponentName(c), name)) return c;
    return nullptr;
}

void SetComponentName(QObject *component, const std::string &name)
{
    if (!component) return;
    if (!IsValidIdent(name))
        throw EComponentError("\"" + name + "\" is not a valid component name");
    // Any number of components may be unnamed, so the empty name skips the search. Without an
    // owner the search finds nothing and only the spelling is checked.
    if (!name.empty()) {
        QObject *other = FindComponent(Owner(component), name);
        // Finding the component itself is no clash, which lets it change just the case of its
        // name.
        if (other && other != component)
            throw EComponentError("A component named " + name + " already exists");
    }
    // Both refusals come before this first change, so a throw leaves the old name in place.
    ensureRecord<ComponentRecord>(component)->name = name;
    component->setObjectName(cp1251::toQString(name));
}

} // namespace vcl
