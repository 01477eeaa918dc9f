/*
 * Checks how scene objects write their state into one progress text and find it again. SaveState
 * appends a name and its fields, the caller adds "End ", and LoadState looks up the record by its
 * whole name, sets the object and cuts the record out of the text. Because of that cut, objects
 * that share a name must load in the order they were saved. ObjectRecord::Find is the search alone
 * and leaves the text as it is. Much of the file is about texts in which a name or the letters
 * "End" also turn up where no record starts or ends.
 */
#include "game/adventure/ObjectRecord.h"

#include "game/adventure/qlCInventoryObject.h"
#include "game/adventure/qlCNavigationObject.h"
#include "game/adventure/qlCPickableObject.h"
#include "game/adventure/qlCPrerequisteListMaskObject.h"
#include "game/adventure/qlCSceneObject.h"
#include "tests/game/adventure/FakePickableObjectOwner.h"
#include "tests/game/framework/kit/ScopedFrameworkFakes.h"

#include <gtest/gtest.h>
#include <string>

namespace HV50
{
namespace
{

class ObjectRecordTest : public ::testing::Test
{
protected:
    ScopedFrameworkFakes m_fakes;
    FakePickableObjectOwner m_owner;
};

TEST_F(ObjectRecordTest, SaveStateWritesTheNameAndBothFlags)
{
    // The act prefix is not part of the record's name: "act2-pick-golden_key" is saved as
    // "pick-golden_key".
    qlCPickableObject key("act2-pick-golden_key", &m_owner, 0);
    TString text = "1 ";
    key.SaveState(text);
    // The "1 " that was there stays in front, since SaveState appends and does not replace.
    EXPECT_STREQ(text.c_str(), "1 pick-golden_key 1 0");

    qlCPickableObject cup("pick-cup", &m_owner, 0);
    cup.SetActive(false);
    cup.SetFound(true);
    text = "";
    cup.SaveState(text);
    // The active flag comes first, then the found flag.
    EXPECT_STREQ(text.c_str(), "pick-cup 0 1");
}

TEST_F(ObjectRecordTest, LoadStateReadsTheFlagsAndCutsTheRecord)
{
    qlCPickableObject cup("pick-cup", &m_owner, 0);
    TString text = "x 1 1End pick-cup 0 1End ";
    cup.LoadState(text);
    EXPECT_FALSE(cup.IsActive());
    EXPECT_TRUE(cup.IsFound());
    // The cut runs from the name through "End". The blanks before and after the record stay, hence
    // two at the end.
    EXPECT_STREQ(text.c_str(), "x 1 1End  ");

    // What SaveState writes, LoadState reads back.
    qlCPickableObject copy("pick-cup", &m_owner, 0);
    TString saved = "subScenesRunEnd ";
    cup.SaveState(saved);
    // SaveState leaves out the record's end, so it is added here; without it LoadState would not
    // accept the record.
    saved += "End ";
    copy.LoadState(saved);
    EXPECT_FALSE(copy.IsActive());
    EXPECT_TRUE(copy.IsFound());
    EXPECT_STREQ(saved.c_str(), "subScenesRunEnd  ");
}

TEST_F(ObjectRecordTest, NamesThatPrefixOthersReadTheirOwnRecordInEitherOrder)
{
    // "pick-cup" is also the start of "pick-cup2". Both orders are tried because the first read
    // cuts its record and so changes the text for the second.
    for (const bool cupFirst : {true, false})
    {
        SCOPED_TRACE(cupFirst);
        qlCPickableObject cup("pick-cup", &m_owner, 0);
        qlCPickableObject cup2("pick-cup2", &m_owner, 0);
        TString text = "subScenesRunEnd pick-cup2 0 1End pick-cup 1 1End ";
        if (cupFirst)
        {
            cup.LoadState(text);
            cup2.LoadState(text);
        }
        else
        {
            cup2.LoadState(text);
            cup.LoadState(text);
        }
        EXPECT_TRUE(cup.IsActive());
        EXPECT_TRUE(cup.IsFound());
        EXPECT_FALSE(cup2.IsActive());
        EXPECT_TRUE(cup2.IsFound());
        // Each of the two cuts leaves its neighbouring blanks behind, so three remain.
        EXPECT_STREQ(text.c_str(), "subScenesRunEnd   ");
    }
}

TEST_F(ObjectRecordTest, RecordsOfOneNameAreReadInOrder)
{
    auto main = qlCSceneObject::Create("Background", &m_owner, 0);
    auto sub = qlCSceneObject::Create("Background", &m_owner, 1);
    TString text = "Background 0 1End Background 1 0End ";
    main->LoadState(text);
    // The first record is already cut, so this call finds the second. The flags are opposite in
    // the two records, which would show a mix-up.
    sub->LoadState(text);
    EXPECT_FALSE(main->IsActive());
    EXPECT_TRUE(main->IsFound());
    EXPECT_TRUE(sub->IsActive());
    EXPECT_FALSE(sub->IsFound());
    EXPECT_STREQ(text.c_str(), "  ");
}

// A layer's record is the one whose name is the layer's, even where the name shows earlier in
// the text: in the act token or the run section, in another record's field, or as the start of
// another name that holds blanks.
TEST_F(ObjectRecordTest, ARecordIsFoundByItsWholeNameNotByTheFirstPlaceTheNameShows)
{
    struct TCase
    {
        // For the layer "Layer", the record "Layer 1 1 0End" belongs to "Layer 1" with the flags 1
        // and 0. Taken as "Layer" it would have three flags, one too many.
        const char* name;
        const char* text;
        const char* left;
    } const cases[] = {
        {"rope",
         "1 subScenesStart  act1  0, subScenesActEnd  subScenesRunEnd mmask-crate 1 0 trig rope hookEnd rope "
         "0 1End ",
         "1 subScenesStart  act1  0, subScenesActEnd  subScenesRunEnd mmask-crate 1 0 trig rope hookEnd  "},
        {"Layer 1", "subScenesRunEnd Layer 1 copy 1 0End Layer 1 0 1End ",
         "subScenesRunEnd Layer 1 copy 1 0End  "},
        {"Layer", "subScenesRunEnd Layer 1 1 0End Layer 0 1End ", "subScenesRunEnd Layer 1 1 0End  "},
        {"1", "1 subScenesStart  act1  0, subScenesActEnd  subScenesRunEnd 1 0 1End ",
         "1 subScenesStart  act1  0, subScenesActEnd  subScenesRunEnd  "},
    };
    for (const TCase& test : cases)
    {
        SCOPED_TRACE(test.text);
        auto layer = qlCSceneObject::Create(test.name, &m_owner, 0);
        TString text = test.text;
        layer->LoadState(text);
        // The wanted record holds "0 1" in each case, so one pair of checks serves them all.
        EXPECT_FALSE(layer->IsActive());
        EXPECT_TRUE(layer->IsFound());
        EXPECT_STREQ(text.c_str(), test.left);
    }
}

TEST_F(ObjectRecordTest, MalformedTextsChangeNothing)
{
    // These lack the name, a flag, a blank or the end, or carry the name only as part of a longer
    // one. "pick-cup 1 1" is complete but for its "End" and must still be refused.
    const char* texts[] = {
        "",
        "pick-cup",
        "x 1 1End pick-cup",
        "pick-cup ",
        "pick-cup 1 1",
        "pick-cup 1End ",
        "pick-cup 1 End ",
        "pick-cup x yEnd ",
        "pick-cupEnd ",
        "xpick-cup 1 1End ",
        "x-pick-cup 1 1End ",
        "pick-cups 1 1End ",
    };
    for (const char* original : texts)
    {
        SCOPED_TRACE(original);
        qlCPickableObject cup("pick-cup", &m_owner, 0);
        // Starts inactive, so that a text with "1 1" taken by mistake would show up as active.
        cup.SetActive(false);
        cup.SetFound(true);
        TString text = original;
        cup.LoadState(text);
        EXPECT_FALSE(cup.IsActive());
        EXPECT_TRUE(cup.IsFound());
        // A refused record is not cut out either.
        EXPECT_STREQ(text.c_str(), original);
    }
}

// The record's end comes from the fields its kind writes, so an exit's target, a list mask's
// triggers or a name may hold the letters "End", even as a word of their own: each record reads
// whole, is cut out whole, and the records around it stay as they were.
TEST_F(ObjectRecordTest, RecordsWhoseTargetTriggersOrNameHoldEndReadAndEraseWhole)
{
    enum class TKind
    {
        Exit, // reads its target
        Mask, // reads its triggers
        Pick, // reads its flags, as "active found"
        Item, // reads its four flags
    };
    struct TCase
    {
        TKind kind;
        const char* name;
        // In "navN-hall 1 0 targ The End of the pierEnd pick-cup 0 1End " the first "End" is
        // followed by a blank but by no record, so it belongs to the target. The one before
        // "pick-cup" ends it.
        const char* text;
        // What the object holds after the read, as text. An exit whose record reads "targ End "
        // has an empty target.
        const char* read;
        // What is left of the text. A cut made at the wrong "End" would show here even if the
        // value happened to be right.
        const char* left;
    } const cases[] = {
        {TKind::Exit, "navN-hall", "navN-hall 1 0 targ EndHallEnd pick-cup 0 1End ", "EndHall",
         " pick-cup 0 1End "},
        {TKind::Exit, "navN-hall", "navN-hall 1 0 targ BackEndEnd pick-cup 0 1End ", "BackEnd",
         " pick-cup 0 1End "},
        {TKind::Exit, "navN-hall", "navN-hall 1 0 targ The End of the pierEnd pick-cup 0 1End ",
         "The End of the pier", " pick-cup 0 1End "},
        {TKind::Exit, "navN-hall",
         "pick-cup 0 1End navN-hall 1 0 targ The End levelEnd subSceneDialogue 2 End ", "The End level",
         "pick-cup 0 1End  subSceneDialogue 2 End "},
        {TKind::Exit, "navN-hall", "navN-hall 1 0 targ End ", "", " "},
        {TKind::Mask, "mmask-shelf", "mmask-shelf 1 0 trig bookEnd lockEnd pick-cup 0 1End ", "bookEnd lock",
         " pick-cup 0 1End "},
        {TKind::Mask, "mmask-shelf", "mmask-shelf 1 0 trig End keyEnd inv-key 1 1 0 1End ", "End key",
         " inv-key 1 1 0 1End "},
        {TKind::Pick, "BookEnd", "BookEnd 0 1End navN-hall 1 0 targ EndEnd ", "0 1",
         " navN-hall 1 0 targ EndEnd "},
        {TKind::Pick, "End", "subScenesRunEnd End 0 1End End ", "0 1", "subScenesRunEnd  End "},
        {TKind::Pick, "lamp", "navN-hall 1 0 targ lampEnd lamp 0 1End ", "0 1",
         "navN-hall 1 0 targ lampEnd  "},
        {TKind::Pick, "lamp", "navN-hall 1 0 targ Endlamp 1 1End lamp 0 0End ", "0 0",
         "navN-hall 1 0 targ Endlamp 1 1End  "},
        {TKind::Pick, "lamp", "mmask-shelf 1 0 trig lamp 1 1 lampEnd lamp 0 1End ", "0 1",
         "mmask-shelf 1 0 trig lamp 1 1 lampEnd  "},
        {TKind::Item, "inv-key", "mmask-shelf 1 0 trig End keyEnd inv-key 1 1 0 1End ", "1 1 0 1",
         "mmask-shelf 1 0 trig End keyEnd  "},
    };
    // Turns the state into the form of the record, so "0 1" means not active but found.
    auto flags = [](const qlCPickableObject& object)
    { return std::string(object.IsActive() ? "1" : "0") + (object.IsFound() ? " 1" : " 0"); };
    for (const TCase& test : cases)
    {
        SCOPED_TRACE(test.text);
        TString text = test.text;
        std::string read;
        switch (test.kind)
        {
        case TKind::Exit:
        {
            qlCNavigationObject exit(test.name, &m_owner, 0);
            exit.LoadState(text);
            read = exit.GetTarget().c_str();
            break;
        }
        case TKind::Mask:
        {
            qlCPrerequisteListMaskObject mask(test.name, &m_owner, 0);
            mask.LoadState(text);
            read = mask.GetTriggers().c_str();
            break;
        }
        case TKind::Pick:
        {
            // A pick named "lamp" must pass over "targ Endlamp 1 1End" and read the later "lamp 0
            // 0End": in "Endlamp" no blank parts the end from the name, so no record starts there.
            qlCPickableObject pick(test.name, &m_owner, 0);
            pick.LoadState(text);
            read = flags(pick);
            break;
        }
        case TKind::Item:
        {
            qlCInventoryObject item(test.name, &m_owner, 0);
            item.LoadState(text);
            // An item's record has two more flags than a plain object's, used and in inventory, so
            // "1 1 0 1" is active, found, not used and in the inventory.
            read = flags(item) + (item.IsUsed() ? " 1" : " 0") + (item.IsInInventory() ? " 1" : " 0");
            break;
        }
        }
        EXPECT_EQ(read, test.read);
        EXPECT_STREQ(text.c_str(), test.left);
    }
}

// A progress text comes from the player's preferences, where a value may hold 256 KiB, and a
// crafted one must not hang the level: heads of named fields ("name 0 0 x") with no record end
// that may follow them, or none at all, once made every read try each head against every later
// "End". Each text here takes a level's worth of reads at that length.
TEST_F(ObjectRecordTest, LongCraftedTextsAreReadAsTheShortOnesAre)
{
    // This is 262144 bytes. With " 0 0 Endx" as the repeated part, the text holds over 29000
    // heads, and trying each against every later "End" would take hundreds of millions of attempts
    // for a single read.
    constexpr std::size_t kStoredValueBytes = 256 * 1024;
    struct TCase
    {
        const char* head;
        const char* repeated; // until the text holds kStoredValueBytes
        const char* tail;
        const char* name;
        // The fields as GetFields gives them, with the blank in front.
        const char* fields; // nullptr: not found
    } const cases[] = {
        {"subScenesRunEnd x", " 0 0 Endx", "", "lamp", nullptr},
        {"subScenesRunEnd x", " 0 1 Endsub", "", "lamp", nullptr},
        {"subScenesRunEnd x", " 1 0 targ Endx 0", "", "x", nullptr},
        {"subScenesRunEnd x", " 1 0 targ Endx 0 0 ", "", "lamp", nullptr},
        {"subScenesRunEnd lamp 1 0End x", " 0 0 Endx", "", "lamp", " 1 0"},
        // x's named field runs up to the only record end that may be followed: the last.
        {"subScenesRunEnd x", " 0 0 Endx", " lamp 0 1End ", "lamp", nullptr},
        {"subScenesRunEnd x", " 0 1 Endsub", "End lamp 0 1End ", "lamp", " 0 1"},
        {"subScenesRunEnd x", " 1 0 targ Endx 0 0 ", "End lamp 1 1End", "lamp", " 1 1"},
    };
    constexpr int kReadsPerLevel = 50;
    for (const TCase& test : cases)
    {
        SCOPED_TRACE(std::string(test.head) + "(" + test.repeated + ")..." + test.tail);
        std::string crafted = test.head;
        // The length is checked before each addition, so the text ends at or just above the limit,
        // with a whole repeated part last. The tail comes on top.
        while (crafted.size() < kStoredValueBytes)
            crafted += test.repeated;
        crafted += test.tail;
        // Find does not cut the record, so all the reads go through the same full-length text.
        const TString text(crafted.c_str());
        for (int read = 0; read < kReadsPerLevel; ++read)
        {
            const ObjectRecord record = ObjectRecord::Find(text, test.name);
            // An assertion that stops the test at once, so a wrong answer is not reported fifty
            // times for each text.
            ASSERT_EQ(record.IsFound(), test.fields != nullptr);
            if (test.fields)
            {
                ASSERT_STREQ(record.GetFields().c_str(), test.fields);
            }
        }
    }
}

TEST_F(ObjectRecordTest, LaterFieldsAreReadWithinTheRecordOnly)
{
    // The fields are " 1 1 0 1", counted from the leading blank at 0, so the flags stand at the
    // odd places 1, 3, 5 and 7.
    const ObjectRecord rope = ObjectRecord::Find("pick-cup 1 1End inv-rope 1 1 0 1End ", "inv-rope");
    ASSERT_TRUE(rope.IsFound());
    EXPECT_EQ(rope.FlagAt(1), true);
    EXPECT_EQ(rope.FlagAt(3), true);
    EXPECT_EQ(rope.FlagAt(5), false);
    EXPECT_EQ(rope.FlagAt(7), true);
    // Place 9 lies past the last field. The text goes on there with "End", but the record does not
    // reach into it.
    EXPECT_EQ(rope.FlagAt(9), std::nullopt);
    // A blank is no flag, and the answer is empty rather than false, so a caller can tell a
    // missing flag from one that is 0.
    EXPECT_EQ(rope.FlagAt(0), std::nullopt);
    EXPECT_EQ(rope.FlagAt(2), std::nullopt);

    const ObjectRecord exit = ObjectRecord::Find("navN-hall 1 0 targ level3End ", "navN-hall");
    // The fields keep their leading blank and stop before the closing "End", while the digit in
    // "level3" stays part of the target.
    EXPECT_STREQ(exit.GetFields().c_str(), " 1 0 targ level3");
    // An empty name matches no record, even in a text that holds a valid one.
    EXPECT_FALSE(ObjectRecord::Find("navN-hall 1 0End ", "").IsFound());
}

} // namespace
} // namespace HV50
