// The content loader on a scene file: any bytes build a scene, or are refused with errors
// that name the file, in a world whose components are not started (the loader alone is fuzzed).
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
    fuzz::WriteFile(fuzz::ScratchDir() / "assets" / "scenes" / "Fuzz.json", fuzz::Text(data, size));
    eng::World world;
    world.lifecycleEnabled = false;
    std::vector<eng::ContentError> errors;
    eng::Content::BuildScene(world, "Fuzz", &errors);
    for (const auto& e : errors)
        if (e.file != "scenes/Fuzz.json" && e.file.rfind("resources/", 0) != 0 && e.file.rfind("models/", 0) != 0)
            __builtin_trap();  // an error names the file it is about
    return 0;
}
