// Asset loader registry: how content files turn an asset name into a shared asset.
//
// A reflected field of type std::shared_ptr<A> (A with an AssetTypeName, see reflect.h) is
// written in content as a string naming the asset ("Materials/Red", "soldier_run"). The content
// loader asks the loader registered for A's type name to produce it. Each asset facility
// (materials, meshes, animator controllers, fonts, sprites) registers its loader once, usually
// from a static initialiser in its own .cpp file:
//
//     static const bool kMaterialLoader = (eng::Assets::RegisterLoader("Material",
//         [](std::string_view name, std::string& error) -> std::shared_ptr<void> {
//             return Material::Load(name, error);  // null + error when it cannot
//         }), true);
//
// Contract of a loader: return the asset (a shared_ptr<A> converted to shared_ptr<void>, so the
// pointer is exactly the A; not a derived or const type), or null and a
// one-line reason in `error`. Loaders own their caching (the registry calls them every time a
// content file names the asset, so a loader should hand back the same shared instance for the
// same name). The registry owns only the loader functions; assets are shared by whoever holds
// them. Used while content loads (boot, scene switches, Resources::Load); never per frame.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace eng {

template <class A>
struct AssetTypeName;

class Assets {
public:
    using Loader = std::function<std::shared_ptr<void>(std::string_view name, std::string& error)>;

    // Registers (or replaces) the loader for `assetType`. An empty loader removes it.
    static void RegisterLoader(const char* assetType, Loader loader);
    static bool HasLoader(std::string_view assetType);

    // Asks the loader of `assetType` for `name`. Null with `error` filled when there is no loader
    // or the loader cannot produce the asset.
    static std::shared_ptr<void> Load(std::string_view assetType, std::string_view name, std::string& error);

    template <class A>
    static std::shared_ptr<A> Load(std::string_view name, std::string& error) {
        return std::static_pointer_cast<A>(Load(AssetTypeName<A>::value, name, error));
    }
};

}  // namespace eng
