/*
 * Runs one set of checks over a linked list and a vector-backed list, then tests separately what
 * only one of them does. A typical check fills a list with Make, changes it, and copies it out
 * with ForwardWalk to compare the order. The walks read through the common base class, so they
 * serve both kinds. Operations that a list refuses answer false and must leave its elements as
 * they were.
 */
#include "core/base/TKvLinkList.h"
#include "core/base/TKvVectorList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace HV50 {
namespace {

template <typename T>
std::vector<T> ForwardWalk(const TKvList<T>& list) {
    std::vector<T> out;
    for (auto it = list.Begin(); it != list.End(); ++it) {
        out.push_back(*it);
    }
    return out;
}

// In a linked list this follows the back links, so it finds damage that a forward walk would miss.
template <typename T>
std::vector<T> ReverseWalk(const TKvList<T>& list) {
    std::vector<T> out;
    for (auto it = list.RBegin(); it != list.REnd(); ++it) {
        out.push_back(*it);
    }
    return out;
}

// Fills through operations every implementation supports.
template <typename List>
List Make(const std::vector<int>& values) {
    // PushBack is used because the vector-backed list refuses PushFront.
    List list;
    for (int value : values) {
        list.PushBack(value);
    }
    return list;
}

template <typename List>
class KvListTest : public ::testing::Test {};

using ListKinds = ::testing::Types<TKvLinkList<int>, TKvVectorList<int>>;
// Each TYPED_TEST below runs once for each type in ListKinds, with TypeParam naming the list
// class.
TYPED_TEST_SUITE(KvListTest, ListKinds);

TYPED_TEST(KvListTest, NewListIsEmpty) {
    const TypeParam list;
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.Size(), 0);
    EXPECT_TRUE(list.Begin() == list.End());
    EXPECT_TRUE(list.RBegin() == list.REnd());
    // Reading the ends of an empty list is allowed and gives 0 for int.
    EXPECT_EQ(list.Front(), 0);
    EXPECT_EQ(list.Back(), 0);
}

TYPED_TEST(KvListTest, WalksBothWaysAndReadsEnds) {
    TypeParam list;
    list.PushBack(1);
    list.PushBack(2);
    // Inserting at Begin puts an element in front in both kinds, whereas PushFront works only in
    // the linked one.
    ASSERT_TRUE(list.Insert(list.Begin(), 0));

    EXPECT_EQ(ForwardWalk<int>(list), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(ReverseWalk<int>(list), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(list.Front(), 0);
    EXPECT_EQ(list.Back(), 2);
    EXPECT_EQ(list.Size(), 3);
    EXPECT_FALSE(list.IsEmpty());

    // Stepping back from End and forward from REnd reaches the outer elements.
    auto last = list.End();
    --last;
    EXPECT_EQ(*last, 2);
    auto first = list.REnd();
    --first;
    EXPECT_EQ(*first, 0);
}

TYPED_TEST(KvListTest, InsertGoesBeforeThePosition) {
    struct Case {
        int steps;  // from Begin
        std::vector<int> expected;
    };
    // Three steps from Begin reach End, so inserting there appends.
    for (const Case& c : {Case{0, {9, 1, 2, 3}}, Case{1, {1, 9, 2, 3}}, Case{3, {1, 2, 3, 9}}}) {
        TypeParam list = Make<TypeParam>({1, 2, 3});
        auto at = list.Begin();
        for (int i = 0; i < c.steps; ++i) {
            ++at;
        }
        EXPECT_TRUE(list.Insert(at, 9));
        EXPECT_EQ(ForwardWalk<int>(list), c.expected) << "steps " << c.steps;
    }
}

TYPED_TEST(KvListTest, EraseRemovesTheElementAtThePosition) {
    struct Case {
        int steps;
        std::vector<int> expected;
    };
    for (const Case& c : {Case{0, {2, 3}}, Case{1, {1, 3}}, Case{2, {1, 2}}}) {
        // Each case builds a new list, since the erase changes both the elements and their
        // positions.
        TypeParam list = Make<TypeParam>({1, 2, 3});
        auto at = list.Begin();
        for (int i = 0; i < c.steps; ++i) {
            ++at;
        }
        EXPECT_TRUE(list.Erase(at));
        EXPECT_EQ(ForwardWalk<int>(list), c.expected) << "steps " << c.steps;
        EXPECT_EQ(list.Size(), 2);
    }
}

// Insert and Erase accept only forward positions of the same list, and Erase also needs an element
// there, so End is refused. Both lists have the same type, so the iterator itself must show which
// list it belongs to.
TYPED_TEST(KvListTest, RefusesPositionsItCannotUse) {
    TypeParam list = Make<TypeParam>({1, 2});
    TypeParam other = Make<TypeParam>({7});

    EXPECT_FALSE(list.Erase(list.End()));
    EXPECT_FALSE(list.Erase(list.RBegin()));
    EXPECT_FALSE(list.Erase(other.Begin()));
    EXPECT_FALSE(list.Insert(other.Begin(), 5));
    EXPECT_FALSE(list.Insert(list.RBegin(), 5));

    EXPECT_EQ(ForwardWalk<int>(list), (std::vector<int>{1, 2}));
    EXPECT_EQ(ForwardWalk<int>(other), (std::vector<int>{7}));
}

TYPED_TEST(KvListTest, PopBackAndClear) {
    TypeParam list = Make<TypeParam>({1, 2, 3});
    EXPECT_TRUE(list.PopBack());
    EXPECT_EQ(ForwardWalk<int>(list), (std::vector<int>{1, 2}));

    EXPECT_TRUE(list.Clear());
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_TRUE(list.Begin() == list.End());
    // An empty list is no failure for PopBack, unlike Erase at End, which answers false.
    EXPECT_TRUE(list.PopBack());  // nothing to remove: stays empty
    EXPECT_EQ(list.Size(), 0);

    // Clear leaves the list usable: the next element becomes its only one.
    list.PushBack(4);
    EXPECT_EQ(ForwardWalk<int>(list), (std::vector<int>{4}));
}

TYPED_TEST(KvListTest, AppendCopiesAnotherListInOrder) {
    TypeParam target = Make<TypeParam>({1, 2});
    const TypeParam source = Make<TypeParam>({3, 4, 5});
    EXPECT_TRUE(target.Append(source));
    EXPECT_EQ(ForwardWalk<int>(target), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(ForwardWalk<int>(source), (std::vector<int>{3, 4, 5}));

    // The other kind of list is read through the same interface.
    TKvVectorList<int> vector = Make<TKvVectorList<int>>({6});
    TKvLinkList<int> linked = Make<TKvLinkList<int>>({7});
    EXPECT_TRUE(target.Append(vector));
    EXPECT_TRUE(target.Append(linked));
    EXPECT_EQ(ForwardWalk<int>(target), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));

    // Appending a list to itself doubles it once instead of running forever.
    TypeParam self = Make<TypeParam>({1, 2});
    // The list grows while it is being read, so the stopping point has to be settled before the
    // first element is added.
    EXPECT_TRUE(self.Append(self));
    EXPECT_EQ(ForwardWalk<int>(self), (std::vector<int>{1, 2, 1, 2}));
}

TYPED_TEST(KvListTest, CopiesAreIndependent) {
    TypeParam original = Make<TypeParam>({1, 2});
    TypeParam copy(original);
    // The copy is both extended and written in place, so nodes or storage shared with the original
    // would show up there.
    copy.PushBack(3);
    *copy.Begin() = 0;
    EXPECT_EQ(ForwardWalk<int>(original), (std::vector<int>{1, 2}));
    EXPECT_EQ(ForwardWalk<int>(copy), (std::vector<int>{0, 2, 3}));

    // Assignment replaces the old contents: the three elements 0, 2, 3 give way to 1, 2.
    copy = original;
    EXPECT_EQ(ForwardWalk<int>(copy), (std::vector<int>{1, 2}));

    // A copied iterator owns its own position.
    auto it = original.Begin();
    auto kept = it;
    ++it;
    EXPECT_EQ(*kept, 1);
    EXPECT_EQ(*it, 2);
}

TEST(KvListElements, ListsReleaseWhatTheyHold) {
    auto shared = std::make_shared<int>(5);
    {
        TKvLinkList<std::shared_ptr<int>> linked;
        TKvVectorList<std::shared_ptr<int>> vector;
        for (int i = 0; i < 3; ++i) {
            linked.PushBack(shared);
            vector.PushBack(shared);
        }
        // One owner is the local variable and each list holds three. Removing one from each list
        // leaves 5, and clearing the linked list drops its last two to leave 3.
        EXPECT_EQ(shared.use_count(), 7);
        linked.PopBack();
        vector.Erase(vector.Begin());
        EXPECT_EQ(shared.use_count(), 5);
        linked.Clear();
        EXPECT_EQ(shared.use_count(), 3);
    }
    // The vector-backed list still held two when the scope ended, so its destructor must have
    // released them.
    EXPECT_EQ(shared.use_count(), 1);
}

TEST(KvLinkList, FrontOperations) {
    TKvLinkList<int> list;
    EXPECT_TRUE(list.PopFront());  // empty: nothing changes
    EXPECT_TRUE(list.IsEmpty());

    list.PushBack(1);
    list.PushBack(2);
    EXPECT_TRUE(list.PushFront(0));
    EXPECT_EQ(ForwardWalk<int>(list), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(ReverseWalk<int>(list), (std::vector<int>{2, 1, 0}));
    EXPECT_TRUE(list.PopFront());
    EXPECT_EQ(ForwardWalk<int>(list), (std::vector<int>{1, 2}));
    EXPECT_FALSE(list.IsVectorBacked());
}

TEST(KvLinkList, SortOrdersValues) {
    // The inputs include an empty list, a single element, sorted and reversed runs, odd and even
    // lengths, and a repeated 7.
    const std::vector<std::vector<int>> inputs = {
        {}, {4}, {2, 1}, {3, 1, 2}, {5, 4, 3, 2, 1}, {1, 2, 3, 4, 5, 6}, {3, 7, 1, 7, 0, 2, 9}};
    for (const auto& input : inputs) {
        TKvLinkList<int> list = Make<TKvLinkList<int>>(input);
        std::vector<int> expected = input;
        std::sort(expected.begin(), expected.end());
        EXPECT_TRUE(list.Sort());
        EXPECT_EQ(ForwardWalk<int>(list), expected);
        // A sort that relinks nodes must repair both directions, so the reverse walk is compared
        // too.
        std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(ReverseWalk<int>(list), expected) << "back links broken";
    }
}

TEST(KvLinkList, SortIsStableAndMovesNodesNotValues) {
    // Only the key takes part in the comparison; the tag shows which of two equal elements came
    // first. Keys 0, 1, 1, 2, 2 in their original order give e, b, d, a, c.
    struct Keyed {
        int key = 0;
        char tag = 0;
        bool operator<(const Keyed& other) const { return key < other.key; }
    };
    TKvLinkList<Keyed> list;
    for (Keyed k : {Keyed{2, 'a'}, Keyed{1, 'b'}, Keyed{2, 'c'}, Keyed{1, 'd'}, Keyed{0, 'e'}}) {
        list.PushBack(k);
    }
    auto first = list.Begin();  // (2, 'a')
    ASSERT_TRUE(list.Sort());

    std::string tags;
    for (auto it = list.Begin(); it != list.End(); ++it) {
        tags += it->tag;
    }
    EXPECT_EQ(tags, "ebdac");
    // The iterator followed its node: it still reads 'a', now followed by 'c'.
    EXPECT_EQ(first->tag, 'a');
    ++first;
    ASSERT_TRUE(first != list.End());
    EXPECT_EQ(first->tag, 'c');
}

TEST(KvVectorList, RefusesFrontOperationsAndSort) {
    // The values start out of order, so a Sort that did any work before refusing would be seen.
    TKvVectorList<int> list = Make<TKvVectorList<int>>({3, 1, 2});
    EXPECT_FALSE(list.PushFront(0));
    EXPECT_FALSE(list.PopFront());
    EXPECT_FALSE(list.Sort());
    EXPECT_EQ(ForwardWalk<int>(list), (std::vector<int>{3, 1, 2}));
    EXPECT_TRUE(list.IsVectorBacked());
}

TEST(KvVectorList, IteratorsSurviveGrowth) {
    // Growing from 1 to 100 elements moves the storage of a vector, which would leave a plain
    // element pointer dangling. The iterator must find its element some other way.
    TKvVectorList<int> list = Make<TKvVectorList<int>>({1});
    auto first = list.Begin();
    for (int i = 2; i <= 100; ++i) {
        list.PushBack(i);
    }
    EXPECT_EQ(*first, 1);
    ++first;
    EXPECT_EQ(*first, 2);
}

}  // namespace
}  // namespace HV50
