// The --input script: any text parses into a timeline or is refused with a line number, and a
// parsed timeline plays to its end without trouble.
#include "fuzz_support.h"
#include "platform/input.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::InputScript script;
    std::string error;
    if (!script.Parse(fuzz::Text(data, size), error)) {
        if (error.empty()) __builtin_trap();  // a refusal says why
        return 0;
    }
    eng::RawInput raw;
    double t = 0;
    for (int frame = 0; frame < 600 && !script.finished(); ++frame, t += 1.0 / 60.0) script.Apply(t, raw);
    script.Apply(1e300, raw);
    return 0;
}
