/*
 * Keeps the current asset directory and passes template loading, lookup and unloading on to
 * Content.
 */
#include "platform/resources.h"

#include <cstdlib>

#include "platform/content.h"

namespace eng {

namespace {
std::string& AssetDir() {
    static std::string dir = Resources::defaultAssetDir();
    return dir;
}
}  // namespace

const std::string& Resources::defaultAssetDir() {
    static const std::string dir = [] {
        // A variable that is set but empty counts as unset.
        if (const char* env = std::getenv("TOLVANE_ASSET_DIR"); env && *env) return std::string(env);
        return std::string(TOLVANE_ASSET_DIR);
    }();
    return dir;
}

const GameObject* Resources::Load(std::string_view path) { return Content::LoadTemplate(path, nullptr); }

bool Resources::Exists(std::string_view path) { return Content::TemplateExists(path); }

// Strips trailing slashes, so "data//" becomes "data", but keeps a lone "/" as the root. Templates
// cached from the old directory must go, since the same path may now name another file.
void Resources::SetAssetDir(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    AssetDir() = std::move(dir);
    Content::UnloadTemplates();
}

const std::string& Resources::assetDir() { return AssetDir(); }

void Resources::UnloadAll() { Content::UnloadTemplates(); }

}  // namespace eng
