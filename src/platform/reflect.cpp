/*
 * Answers lookups in the reflection data: types by content name or C++ type, and members by name
 * along the chain of bases. Registration adds types to one shared registry, which stores pointers
 * and does not own them, so each TypeInfo must outlive it.
 */
#include "platform/reflect.h"

#include <cstdio>
#include <cstdlib>


namespace eng {

bool EnumInfo::Parse(std::string_view name, int& out) const {
    for (const auto& [n, v] : values)
        if (n == name) {
            out = v;
            return true;
        }
    return false;
}

// Starts at the class itself and moves towards the base, so a derived field hides a base field of
// the same name. FindMethod follows the same order.
const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& f : t->fields)
            if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& m : t->methods)
            if (m.name == n) return &m;
    return nullptr;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

TypeRegistry& TypeRegistry::Get() {
    // Created on first use, because registrars in other source files run during static
    // initialisation in no fixed order.
    static TypeRegistry r;
    return r;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(const std::type_info& t) const {
    for (const TypeInfo* ti : list_)
        if (*ti->cppType == t) return ti;
    return nullptr;
}

void TypeRegistry::Add(TypeInfo* t) {
    if (byName_.count(t->name)) {
        // Two classes claim one content name: content would build whichever registered first.
        // This is a fault of the program, found at start-up, so nothing runs with it.
        std::fprintf(stderr, "reflection: component name '%s' is registered by two classes\n", t->name.c_str());
        std::abort();
    }
    byName_.emplace(t->name, t);
    list_.push_back(t);
}

}  // namespace eng
