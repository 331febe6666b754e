/*
 * Maps an asset type name to the function that loads it and passes each Load through that map.
 * Results are not kept here, so the loader runs again on each call.
 */
#include "platform/assets.h"

#include <map>

namespace eng {

namespace {
// Function-local so loaders registered from other files' static initialisers find it built.
std::map<std::string, Assets::Loader, std::less<>>& Loaders() {
    static std::map<std::string, Assets::Loader, std::less<>> loaders;
    return loaders;
}
}  // namespace

void Assets::RegisterLoader(const char* assetType, Loader loader) {
    if (!assetType) return;
    if (!loader) {
        Loaders().erase(std::string(assetType));
        return;
    }
    Loaders()[assetType] = std::move(loader);
}

bool Assets::HasLoader(std::string_view assetType) { return Loaders().find(assetType) != Loaders().end(); }

std::shared_ptr<void> Assets::Load(std::string_view assetType, std::string_view name, std::string& error) {
    auto it = Loaders().find(assetType);
    if (it == Loaders().end()) {
        error = "no loader is registered for assets of type " + std::string(assetType);
        return nullptr;
    }
    // Clears text left by an earlier call; otherwise a loader that returns null without a reason
    // would appear to have given the old one, and the "not found" message would be skipped.
    error.clear();
    std::shared_ptr<void> a = it->second(name, error);
    if (!a && error.empty()) error = std::string(assetType) + " '" + std::string(name) + "' not found";
    return a;
}

}  // namespace eng
