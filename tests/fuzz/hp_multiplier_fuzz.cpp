// The health multiplier lists ("EnemyHpMultiplierJson", "LevelHpMultiplierJson"): any text
// decodes to a list of entries or none, and turning each multiplier into health stays in range.
#include "enemy/EnemyHpManager.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using Tolvane::Enemy::EnemyHpManager;
    std::string problem;
    const auto entries = EnemyHpManager::ParseMultiplierList(std::string(fuzz::Text(data, size)), &problem);
    for (const auto& e : entries) {
        (void)EnemyHpManager::Truncate(e.multiplier * 100.0f);
        (void)EnemyHpManager::Truncate(e.multiplier * static_cast<float>(e.level));
    }
    return 0;
}
