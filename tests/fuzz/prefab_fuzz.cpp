// The content loader on a prefab file (a resource template): any bytes load a template or are
// refused with errors, and a loaded template copies into a world.
#include "fuzz_support.h"
#include "platform/content.h"
#include "platform/resources.h"
#include "platform/scene.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Quiet();
    eng::Resources::SetAssetDir((fuzz::ScratchDir() / "assets").string());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::WriteFile(fuzz::ScratchDir() / "assets" / "resources" / "Fuzz.json", fuzz::Text(data, size));
    eng::Content::UnloadTemplates();
    std::vector<eng::ContentError> errors;
    const eng::GameObject* t = eng::Content::LoadTemplate("Fuzz", &errors);
    if (t) {
        eng::World world;
        world.lifecycleEnabled = false;
        eng::World::SetCurrent(&world);
        eng::Instantiate(t);
        eng::World::SetCurrent(nullptr);
    }
    return 0;
}
