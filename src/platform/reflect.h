// Reflection of component classes: the name the content files use, a factory, the fields that
// content may set (and that Instantiate copies), and the methods callable by name (animation
// events, Invoke, button clicks).
//
// Each component class registers once, in its .cpp file:
//
//     // header, inside the class:
//     COMPONENT(PlayerController)
//     // .cpp:
//     REFLECT(Tolvane::Player::PlayerController, "PlayerController") {
//         r.base<eng::Component>();           // optional; fields and methods of a reflected base
//         REFLECT_FIELDS(_swipeSpeed, _forwardSpeed, _hand);
//         REFLECT_METHODS(PlayButton, FinalWinAction);
//     }
//
// REFLECT_FIELDS registers each named member under its own name, in the order given (the order
// Instantiate copies them in); REFLECT_METHODS does the same for methods without parameters.
// The long form names a field whose content name differs from the member:
//         r.field("controller", &Animator::controller_);
//         r.method("Fire", &Gun::FireOnce);
//
// Supported field types: bool, int, float, std::string, Vector2, Vector3, Quaternion (Euler
// degrees or x,y,z,w in content), Color, registered enums, Ref<GameObject>, Ref<T> of a
// component type T (Transform included), std::shared_ptr<A> of a registered asset type A, and
// std::vector of any of these. Registration runs during static initialisation; lookups are
// read-only afterwards.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/object.h"

namespace eng {

class Routine;

enum class FieldKind : uint8_t {
    Bool,
    Int,
    Float,
    String,
    Vector2,
    Vector3,
    Quaternion,
    Color,
    Enum,
    ObjectRef,     // Ref<GameObject>
    ComponentRef,  // Ref<T>, T a component type
    Asset,         // std::shared_ptr<A>, A a registered asset type
    List,          // std::vector<element>
};

struct EnumInfo {
    std::vector<std::pair<std::string, int>> values;
    bool Parse(std::string_view name, int& out) const;
};

// Asset types (materials, meshes, animator controllers, fonts, sprites) register a name so the
// content loader can ask the right loader for them.
template <class A>
struct AssetTypeName;  // specialise: static constexpr const char* value = "Material";

struct ListOps {
    size_t (*size)(const void* vec) = nullptr;
    void (*resize)(void* vec, size_t n) = nullptr;
    void* (*at)(void* vec, size_t i) = nullptr;
};

struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Int;
    FieldKind elemKind = FieldKind::Int;  // for lists
    // ComponentRef (or list of): finds the referenced component class on an object.
    Component* (*findOn)(const GameObject*) = nullptr;
    bool (*accepts)(const Component*) = nullptr;
    const char* refTypeName = nullptr;  // for error messages
    const EnumInfo* enumInfo = nullptr;
    const char* assetType = nullptr;      // Asset (or list of)
    std::function<void*(Component*)> addr;  // address of the field in an instance
    void (*copy)(void* dst, const void* src) = nullptr;
    // Enum (or list of enums): writes an integer value into a field of the enum's own size.
    void (*setEnum)(void* field, int value) = nullptr;
    // Asset (or list of assets): stores a loaded asset into the field's shared_ptr<A>.
    void (*setAsset)(void* field, std::shared_ptr<void> asset) = nullptr;
    ListOps list;
};

struct MethodInfo {
    std::string name;
    std::function<void(Component*)> call;
};

struct TypeInfo {
    std::string name;
    const TypeInfo* base = nullptr;
    const std::type_info* cppType = nullptr;
    std::function<std::unique_ptr<Component>()> factory;
    uint8_t callbacks = 0;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;

    // Searches this class and its reflected bases.
    const FieldInfo* FindField(std::string_view n) const;
    const MethodInfo* FindMethod(std::string_view n) const;
    bool IsA(const TypeInfo& other) const;
    template <class F>
    void ForEachField(F&& f) const {
        if (base) base->ForEachField(f);
        for (const auto& fi : fields) f(fi);
    }
};

class TypeRegistry {
public:
    static TypeRegistry& Get();
    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(const std::type_info& t) const;
    // A name registered twice (two classes with one content name) ends the program at start-up.
    void Add(TypeInfo* t);
    const std::map<std::string, TypeInfo*, std::less<>>& all() const { return byName_; }

private:
    std::map<std::string, TypeInfo*, std::less<>> byName_;
    std::vector<TypeInfo*> list_;
};

// Registers enum names for a field type: REFLECT_ENUM(GraphicSettings, {{"_low", 0}, {"_high", 1}}).
template <class E>
struct EnumRegistry {
    static EnumInfo& info() {
        static EnumInfo i;
        return i;
    }
};

namespace detail {
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
    using elem = T;
};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using target = T;
};
template <class T>
struct IsShared : std::false_type {};
template <class T>
struct IsShared<std::shared_ptr<T>> : std::true_type {
    using target = T;
};

// Fills kind/refType/enum/asset of a field of C++ type T. Returns false for unsupported types.
template <class T>
void Describe(FieldInfo& f, FieldKind& kind) {
    if constexpr (std::is_same_v<T, bool>) kind = FieldKind::Bool;
    else if constexpr (std::is_enum_v<T>) {
        kind = FieldKind::Enum;
        f.enumInfo = &EnumRegistry<T>::info();
        f.setEnum = [](void* field, int value) { *static_cast<T*>(field) = static_cast<T>(value); };
    } else if constexpr (std::is_same_v<T, int>) kind = FieldKind::Int;
    else if constexpr (std::is_same_v<T, float>) kind = FieldKind::Float;
    else if constexpr (std::is_same_v<T, std::string>) kind = FieldKind::String;
    else if constexpr (std::is_same_v<T, Vector2>) kind = FieldKind::Vector2;
    else if constexpr (std::is_same_v<T, Vector3>) kind = FieldKind::Vector3;
    else if constexpr (std::is_same_v<T, Quaternion>) kind = FieldKind::Quaternion;
    else if constexpr (std::is_same_v<T, Color>) kind = FieldKind::Color;
    else if constexpr (IsRef<T>::value) {
        using Target = typename IsRef<T>::target;
        if constexpr (std::is_same_v<Target, GameObject>) kind = FieldKind::ObjectRef;
        else {
            static_assert(std::is_base_of_v<Component, Target>, "Ref fields must point at GameObject or a component");
            kind = FieldKind::ComponentRef;
            f.findOn = [](const GameObject* g) -> Component* { return g->GetComponent<Target>(); };
            f.accepts = [](const Component* c) { return dynamic_cast<const Target*>(c) != nullptr; };
            f.refTypeName = typeid(Target).name();
        }
    } else if constexpr (IsShared<T>::value) {
        using A = typename IsShared<T>::target;
        kind = FieldKind::Asset;
        f.assetType = AssetTypeName<A>::value;
        f.setAsset = [](void* field, std::shared_ptr<void> asset) {
            *static_cast<T*>(field) = std::static_pointer_cast<A>(std::move(asset));
        };
    } else {
        static_assert(sizeof(T) == 0, "unsupported reflected field type");
    }
}
}  // namespace detail

template <class C>
class TypeBuilder {
public:
    using Type = C;  // the reflected class (REFLECT_FIELDS names its members through it)

    explicit TypeBuilder(TypeInfo& t) : t_(t) {}

    template <class B>
    TypeBuilder& base() {
        static_assert(std::is_base_of_v<B, C>);
        t_.base = &B::StaticTypeInfo();
        return *this;
    }

    template <class T>
    TypeBuilder& field(const char* name, T C::*member) {
        FieldInfo f;
        f.name = name;
        f.addr = [member](Component* c) -> void* { return &(static_cast<C*>(c)->*member); };
        if constexpr (detail::IsVector<T>::value) {
            using E = typename detail::IsVector<T>::elem;
            f.kind = FieldKind::List;
            detail::Describe<E>(f, f.elemKind);
            f.list.size = [](const void* v) { return static_cast<const T*>(v)->size(); };
            f.list.resize = [](void* v, size_t n) { static_cast<T*>(v)->resize(n); };
            f.list.at = [](void* v, size_t i) -> void* { return &(*static_cast<T*>(v))[i]; };
        } else {
            detail::Describe<T>(f, f.kind);
        }
        f.copy = [](void* dst, const void* src) { *static_cast<T*>(dst) = *static_cast<const T*>(src); };
        t_.fields.push_back(std::move(f));
        return *this;
    }

    template <class R>
    TypeBuilder& method(const char* name, R (C::*fn)()) {
        MethodInfo m;
        m.name = name;
        if constexpr (std::is_same_v<R, Routine>) {
            m.call = [fn](Component* c) { c->StartRoutine((static_cast<C*>(c)->*fn)()); };
        } else {
            m.call = [fn](Component* c) { (static_cast<C*>(c)->*fn)(); };
        }
        t_.methods.push_back(std::move(m));
        return *this;
    }

private:
    TypeInfo& t_;
};

namespace detail {
template <class C>
struct Registrar {
    Registrar(const char* name, void (*fill)(TypeBuilder<C>&)) {
        TypeInfo& t = C::StaticTypeInfo();
        t.name = name;
        t.cppType = &typeid(C);
        if constexpr (!std::is_abstract_v<C>) t.factory = [] { return std::unique_ptr<Component>(new C()); };
        t.callbacks = CallbacksOf<C>();
        TypeBuilder<C> b(t);
        fill(b);
        TypeRegistry::Get().Add(&t);
    }
};
}  // namespace detail

}  // namespace eng

// Inside a component class declaration.
#define COMPONENT(Class)                                   \
public:                                                    \
    static ::eng::TypeInfo& StaticTypeInfo();              \
    const ::eng::TypeInfo* type() const override { return &StaticTypeInfo(); } \
                                                           \
private:

#define TOLVANE_CAT2(a, b) a##b
#define TOLVANE_CAT(a, b) TOLVANE_CAT2(a, b)

// In the component's .cpp file, followed by a block that fills the builder `r`.
#define REFLECT(Class, Name)                                                          \
    ::eng::TypeInfo& Class::StaticTypeInfo() {                                        \
        static ::eng::TypeInfo info;                                                  \
        return info;                                                                  \
    }                                                                                 \
    static void TOLVANE_CAT(ReflectFill_, __LINE__)(::eng::TypeBuilder<Class> & r);   \
    static ::eng::detail::Registrar<Class> TOLVANE_CAT(reflectRegistrar_, __LINE__)(  \
        Name, &TOLVANE_CAT(ReflectFill_, __LINE__));                                  \
    static void TOLVANE_CAT(ReflectFill_, __LINE__)([[maybe_unused]] ::eng::TypeBuilder<Class> & r)

// In a second .cpp file of a class split by topic: adds that file's fields and methods to the
// class's reflection data. Same block form as REFLECT; the class must be REFLECTed once elsewhere.
#define REFLECT_MORE(Class)                                                               \
    static void TOLVANE_CAT(ReflectMore_, __LINE__)(::eng::TypeBuilder<Class> & r);       \
    static const bool TOLVANE_CAT(reflectMoreDone_, __LINE__) = [] {                      \
        ::eng::TypeBuilder<Class> builder(Class::StaticTypeInfo());                       \
        TOLVANE_CAT(ReflectMore_, __LINE__)(builder);                                     \
        return true;                                                                      \
    }();                                                                                  \
    static void TOLVANE_CAT(ReflectMore_, __LINE__)([[maybe_unused]] ::eng::TypeBuilder<Class> & r)

// Inside a REFLECT or REFLECT_MORE block: each member registered under its own name.
#define REFLECT_FIELDS(...) TOLVANE_FOR_EACH(TOLVANE_REFLECT_FIELD, __VA_ARGS__)
#define REFLECT_METHODS(...) TOLVANE_FOR_EACH(TOLVANE_REFLECT_METHOD, __VA_ARGS__)
#define TOLVANE_REFLECT_FIELD(name) r.field(#name, &std::remove_reference_t<decltype(r)>::Type::name);
#define TOLVANE_REFLECT_METHOD(name) r.method(#name, &std::remove_reference_t<decltype(r)>::Type::name);

// TOLVANE_FOR_EACH(m, a, b, c) expands to m(a) m(b) m(c), for up to 256 arguments.
#define TOLVANE_PARENS ()
#define TOLVANE_EXPAND(...) TOLVANE_EXPAND4(TOLVANE_EXPAND4(TOLVANE_EXPAND4(TOLVANE_EXPAND4(__VA_ARGS__))))
#define TOLVANE_EXPAND4(...) TOLVANE_EXPAND3(TOLVANE_EXPAND3(TOLVANE_EXPAND3(TOLVANE_EXPAND3(__VA_ARGS__))))
#define TOLVANE_EXPAND3(...) TOLVANE_EXPAND2(TOLVANE_EXPAND2(TOLVANE_EXPAND2(TOLVANE_EXPAND2(__VA_ARGS__))))
#define TOLVANE_EXPAND2(...) TOLVANE_EXPAND1(TOLVANE_EXPAND1(TOLVANE_EXPAND1(TOLVANE_EXPAND1(__VA_ARGS__))))
#define TOLVANE_EXPAND1(...) __VA_ARGS__
#define TOLVANE_FOR_EACH(macro, ...) __VA_OPT__(TOLVANE_EXPAND(TOLVANE_FOR_EACH_STEP(macro, __VA_ARGS__)))
#define TOLVANE_FOR_EACH_STEP(macro, first, ...) \
    macro(first) __VA_OPT__(TOLVANE_FOR_EACH_AGAIN TOLVANE_PARENS(macro, __VA_ARGS__))
#define TOLVANE_FOR_EACH_AGAIN() TOLVANE_FOR_EACH_STEP

#define REFLECT_ENUM(Enum, ...)                                                                         \
    static const bool TOLVANE_CAT(enumReg_, __LINE__) = [] {                                            \
        ::eng::EnumRegistry<Enum>::info().values = std::vector<std::pair<std::string, int>> __VA_ARGS__; \
        return true;                                                                                    \
    }()
