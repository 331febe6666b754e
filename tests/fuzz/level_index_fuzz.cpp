// "LevelIndex", the level list of remote settings: whatever the text, the boot scene gets a
// list it can load (the remote one when usable, else the built-in one), never an unsafe name.
#include "boot/Kontrol.h"
#include "boot/tuning_keys.h"
#include "fuzz_support.h"
#include "platform/content.h"
#include "platform/remote.h"
#include "platform/safe_name.h"
#include "platform/scene.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static eng::World world;
    static Kontrol* boot = [] {
        world.lifecycleEnabled = false;
        eng::Content::Install(world);  // the names of the lists are checked against the scenes of the build
        eng::GameObject* go = eng::GameObject::Create("Kontrol", &world);
        Kontrol* k = go->AddComponent<Kontrol>();
        k->_levelName = {"Level1", "Level2", "Level3"};
        k->_defaultJsonString = R"({"Items":[{"Level":["Level1","Level2","Level3"]}]})";
        return k;
    }();
    eng::Remote().Clear();
    eng::Remote().Set(Tolvane::Tuning::LevelIndex, fuzz::Text(data, size));
    const std::vector<std::string> list = boot->LevelList();
    if (list.size() < boot->_levelName.size()) __builtin_trap();  // the boot always has a list to load
    for (const std::string& name : list)
        if (!eng::IsSafeContentName(name)) __builtin_trap();
    return 0;
}
