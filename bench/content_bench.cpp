// Content loading costs: building a 500-object scene file (parse, objects, fields, references,
// Awake) and copying a 40-object prefab template 100 times with Instantiate.
// The content is generated into a temporary asset directory at start-up.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>

#include "platform/component.h"
#include "platform/content.h"
#include "platform/resources.h"

using namespace eng;

namespace {

// Holds one field of each kind the loader has to fill: numbers, text, vector, colour, object
// reference, component reference and list. WriteNode writes a value for each of them.
class BenchPart : public Component {
    COMPONENT(BenchPart)
public:
    int hp = 0;
    float speed = 0;
    std::string label;
    Vector3 offset;
    Color tint;
    Ref<GameObject> link;
    Ref<BenchPart> peer;
    std::vector<int> values;
};

}  // namespace

// The type name and the field names are the keys WriteNode puts into the JSON, so a rename here
// needs the same rename there.
REFLECT(BenchPart, "ContentBenchPart") {
    r.field("hp", &BenchPart::hp);
    r.field("speed", &BenchPart::speed);
    r.field("label", &BenchPart::label);
    r.field("offset", &BenchPart::offset);
    r.field("tint", &BenchPart::tint);
    r.field("link", &BenchPart::link);
    r.field("peer", &BenchPart::peer);
    r.field("values", &BenchPart::values);
}

namespace {

// One node with a part whose references point at an earlier node of the same file.
void WriteNode(std::ostream& o, int id, int linkTo, int children, int& nextId) {
    // Components take ids from 100000 up, which keeps them apart from object ids in the same file.
    // Node 7 with linkTo 1 gets position (0, 0, 7), a yaw of 91 degrees, part id 100007, a link to
    // 1 and a peer of 100001.
    o << "{\"id\": " << id << ", \"name\": \"N" << id << "\", \"position\": [" << id % 7 << ", 0, " << id
      << "], \"rotation\": [0, " << (id * 13) % 360 << ", 0], \"components\": [{\"type\": \"ContentBenchPart\", \"id\": "
      << 100000 + id << ", \"fields\": {\"hp\": " << id << ", \"speed\": 2.5, \"label\": \"part" << id
      << "\", \"offset\": [1, 2, 3], \"tint\": \"#ff8800\", \"values\": [1, 2, 3, 4], \"link\": {\"ref\": " << linkTo
      << "}, \"peer\": {\"ref\": " << 100000 + linkTo << "}}}]";
    if (children > 0) {
        o << ", \"children\": [";
        for (int c = 0; c < children; ++c) {
            if (c) o << ", ";
            // The counter is shared by reference through the whole file, so ids stay unique. A
            // child links to its parent and is written with no children of its own, which ends the
            // recursion at one level.
            int child = nextId++;
            WriteNode(o, child, id, 0, nextId);
        }
        o << "]";
    }
    o << "}";
}

std::string MakeAssetDir() {
    namespace fs = std::filesystem;
    // The process id in the name keeps two runs at the same time from sharing, and deleting, one
    // directory.
    fs::path dir = fs::temp_directory_path() / ("tolvane_content_bench_" + std::to_string(getpid()));
    fs::create_directories(dir / "scenes");
    fs::create_directories(dir / "resources");
    {
        // 100 roots with 4 children each: 500 objects.
        std::ofstream o(dir / "scenes" / "Bench500.json");
        // The stream lives in its own block, so the file is flushed and closed before the function
        // returns and a benchmark reads it.
        o << "{\"objects\": [";
        // Root r gets id 5r + 1 and its children the next four, up to 500. The first root is id 1
        // and therefore links to itself; later roots link back to it.
        int nextId = 1;
        for (int r = 0; r < 100; ++r) {
            if (r) o << ",\n";
            int id = nextId++;
            WriteNode(o, id, 1, 4, nextId);
        }
        o << "]}\n";
    }
    {
        // A root and 3 groups of 13 (a node with 12 children): 40 objects, references inside the tree.
        std::ofstream o(dir / "resources" / "Bench40.json");
        // Id 1 is written by hand for the root, so numbering goes on from 2. The groups get ids 2,
        // 15 and 28, each followed by its 12 children, ending at 40.
        int nextId = 2;
        o << "{\"root\": {\"id\": 1, \"name\": \"Bench40\", \"children\": [";
        for (int g = 0; g < 3; ++g) {
            if (g) o << ", ";
            int id = nextId++;
            WriteNode(o, id, 1, 12, nextId);
        }
        o << "]}}\n";
    }
    return dir.string();
}

void BM_BuildScene500(benchmark::State& state) {
    size_t objects = 0;
    for (auto _ : state) {
        // A fresh world per iteration keeps objects from piling up; creating it is part of the
        // measured time.
        auto w = std::make_unique<World>();
        World::SetCurrent(w.get());
        Content::BuildScene(*w, "Bench500");
        objects = w->objectCount();
        state.PauseTiming();
        // Destroyed by hand while the timer is paused, because leaving it to the end of the scope
        // would add the teardown to the measurement.
        w.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(objects);
    // The rate multiplies the per-iteration count by the iterations before dividing by time: 500
    // objects in 5 ms read as 100000 per second.
    state.counters["objects/s"] = benchmark::Counter(static_cast<double>(objects), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BuildScene500)->Unit(benchmark::kMillisecond);

void BM_Instantiate40x100(benchmark::State& state) {
    // Loaded once before the loop, so reading and parsing the file is not part of the copying
    // cost.
    const GameObject* tpl = Resources::Load("Bench40");
    if (!tpl) {
        state.SkipWithError("Bench40 did not load");
        return;
    }
    size_t objects = 0;
    for (auto _ : state) {
        auto w = std::make_unique<World>();
        // Instantiate is given no world, so the current one has to be set before the copies are
        // made.
        World::SetCurrent(w.get());
        for (int i = 0; i < 100; ++i) Instantiate(tpl, Vector3{0, 0, static_cast<float>(i)}, Quaternion::identity());
        // 100 copies of a 40-object tree should give 4000; a lower figure means the template was
        // not built whole.
        objects = w->objectCount();
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_Instantiate40x100)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    Log::SetQuiet(true);
    const std::string dir = MakeAssetDir();
    // The directory has to be written and set before the benchmarks run, which is why this program
    // has its own main instead of BENCHMARK_MAIN.
    Resources::SetAssetDir(dir);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Loaded templates are released before the files they came from are deleted.
    Resources::UnloadAll();
    std::filesystem::remove_all(dir);
    return 0;
}
