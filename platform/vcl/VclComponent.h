// The class library's ownership of components: every component has one owner that lists
// its components in the order they were added (the owner is also each component's parent,
// which frees them), and a Name that
// must be an identifier (or empty) and unique among its owner's components, ignoring case.
// Works for any QObject owner (a form window, a designer surface, a group box).
#pragma once

#include <QList>
#include <QObject>

#include <stdexcept>
#include <string>
#include <string_view>

namespace vcl {

// What the class library raises for a name it refuses.
class EComponentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A letter or "_", then letters, digits or "_" (ASCII); the empty name counts too.
bool IsValidIdent(std::string_view name);

// Adds `component` at the end of `owner`'s components (once). It leaves the list when it
// is destroyed.
void InsertComponent(QObject *owner, QObject *component);
// In ownership order; empty for an object that owns nothing.
QList<QObject *> Components(const QObject *owner);
QObject *Owner(const QObject *component);

// cp1251; "" until a name is given.
std::string ComponentName(const QObject *component);
// Throws EComponentError for an invalid name or one that another component of the same
// owner already has; nothing changes then.
void SetComponentName(QObject *component, const std::string &name);
// The owner's component of that name (ignoring case), or null.
QObject *FindComponent(const QObject *owner, std::string_view name);

} // namespace vcl
