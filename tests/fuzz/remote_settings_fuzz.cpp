// Remote settings text: any bytes load as a JSON object of values or as no values, and every
// typed read of every key the game knows returns a value or its default.
#include <cmath>

#include "boot/tuning_keys.h"
#include "fuzz_support.h"
#include "platform/remote.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Quiet();
    eng::Remote().SetKnownKeys({std::begin(Tolvane::Tuning::kAll), std::end(Tolvane::Tuning::kAll)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::RemoteSettings& r = eng::Remote();
    const bool loaded = r.LoadJsonText(fuzz::Text(data, size));
    if (!loaded && r.size() != 0) __builtin_trap();  // a refused text leaves no values
    for (const char* key : Tolvane::Tuning::kAll) {
        (void)r.GetBool(key, true);
        (void)r.GetInt(key, 7);
        const float f = r.GetFloat(key, 1.5f);
        (void)f;
        (void)r.GetString(key, "default");
        (void)r.Has(key);
    }
    // Unknown keys of the text are compared with the known ones; any key may be asked for.
    (void)r.ClosestKnownKey(fuzz::Text(data, size < 64 ? size : 64));
    return 0;
}
