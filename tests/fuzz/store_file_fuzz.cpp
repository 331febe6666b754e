// A store file made of arbitrary bytes (a damaged disk, a stray write, a file of another
// program): opening it never crashes and gives a usable store (the file as it was, a restored
// or a fresh one), and that store takes writes, commits and reopens.
#include "fuzz_support.h"
#include "platform/store.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    const fs::path dir = fuzz::ScratchDir() / "store";
    fs::remove_all(dir);
    const fs::path db = dir / "progress.db";
    fuzz::WriteFile(db, fuzz::Text(data, size));
    {
        auto s = eng::ProgressStore::OpenFile(db.string());
        if (!s->persistent()) __builtin_trap();  // the folder is writable: the store is on disk
        for (const std::string& k : s->Keys()) (void)s->GetInt(k), (void)s->GetFloat(k);
        (void)s->DumpJson();
        s->SetInt("Level", 3);
        s->SetFloat("Multi", 1.5f);
        s->Commit();
        if (s->dirty()) __builtin_trap();
    }
    auto again = eng::ProgressStore::OpenFile(db.string());
    if (again->GetInt("Level") != 3 || again->GetFloat("Multi") != 1.5f) __builtin_trap();
    return 0;
}
