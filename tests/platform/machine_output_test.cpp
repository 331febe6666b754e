// Machine lines: a line written field by field reads back as the object it describes, and a
// line written again (a level's end during play) allocates nothing.
#include "platform/machine_output.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/alloc_counter.h"

using namespace eng;

namespace {

void WriteLevelEnd(int level) {
    MachineLine& l = MachineLine::Begin("level_end");
    l.Int("level", level).String("scene", "Level \"1\"\n").Bool("fever", level % 2 == 0);
    l.Number("z", 12.5).Number("whole", 3.0).Number("nan", std::nan("")).Object("kills_by_kind");
    l.Int("soldier", 4).Int("boss", 0).End();
    l.Int("after", -7).Emit();
}

}  // namespace

TEST(MachineLineTest, WritesOneObjectPerLineAndAgainWithoutAllocating) {
    MachineOutput::SetEnabled(false);
    MachineOutput::ClearLines();
    WriteLevelEnd(3);
    ASSERT_EQ(MachineOutput::Lines().size(), 1u);
    const JsonValue o = JsonValue::Parse(MachineOutput::Lines()[0]);
    ASSERT_TRUE(o.isObject()) << MachineOutput::Lines()[0];
    EXPECT_EQ(o["event"].asString(), "level_end");
    EXPECT_EQ(o["level"].asInt(), 3);
    EXPECT_EQ(o["scene"].asString(), "Level \"1\"\n");
    EXPECT_FALSE(o["fever"].asBool(true));
    EXPECT_DOUBLE_EQ(o["z"].asNumber(), 12.5);
    EXPECT_TRUE(o["whole"].isNumber() && !o["whole"].isInteger()) << "a whole float stays a float";
    EXPECT_TRUE(o.has("nan") && !o["nan"].isNumber()) << "null";
    EXPECT_EQ(o["kills_by_kind"]["soldier"].asInt(), 4);
    EXPECT_EQ(o["after"].asInt(), -7);

    // Kept lines are for capture only; with output on, a second line costs nothing.
    MachineOutput::ClearLines();
    MachineOutput::SetEnabled(true);
    if (AllocCounter::Enabled()) {
        const uint64_t before = AllocCounter::Count();
        WriteLevelEnd(4);
        EXPECT_EQ(AllocCounter::Count() - before, 0u);
    }
    EXPECT_TRUE(MachineOutput::Lines().empty());
}
