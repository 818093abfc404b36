/*
 * Tests a doubly linked list of untyped item pointers that keeps a cursor. Scripted operation
 * sequences run against a fresh list, and after every step a checker walks the nodes from both
 * ends to confirm the links, the count and that the cursor sits on one of the nodes. Each item
 * points at one digit in a character table, so an item reads back as its digit and a whole list
 * compares as a string. Further tests confirm that no list operation destroys the items it holds,
 * and that the id, label and name finders answer the first match and leave the cursor on it, or
 * null after a miss.
 */
#include "library/item_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// ---- The list's invariants, checked after every step --------------------------------------------

// Walks the list both ways and answers the items by their number (the digit stored at each).
std::string checkedItems(const ItemList& list) {
    // The digits gathered head to tail; this is the string returned and compared with each step's
    // expected items.
    std::string forward;
    std::uint32_t walked = 0;
    // A null cursor counts as found at once; otherwise the forward walk must pass over the
    // cursor's node.
    bool cursorFound = list.cursor() == nullptr;
    // The end nodes must have no outward link, and an empty list may have null ends.
    EXPECT_TRUE(list.first() == nullptr || list.first()->prev == nullptr);
    EXPECT_TRUE(list.last() == nullptr || list.last()->next == nullptr);
    for (const ItemList::Node* node = list.first(); node != nullptr; node = node->next) {
        if (node == list.cursor()) cursorFound = true;
        if (node->next != nullptr) {
            // Every forward link must be mirrored by the following node's back link.
            EXPECT_EQ(node->next->prev, node);
        }
        forward += *static_cast<const char*>(node->item);
        // This is a cycle guard: once one node more than count() has been walked, the loop stops,
        // so walked then differs from the count and the check below fails instead of looping
        // forever.
        if (++walked > list.count()) break;
    }
    std::string backward;
    for (const ItemList::Node* node = list.last(); node != nullptr; node = node->prev) {
        // Prepending while walking tail to head rebuilds head-to-tail order when the back links
        // are right; for nodes 1, 2, 3 it builds "3", then "23", then "123".
        backward.insert(backward.begin(), *static_cast<const char*>(node->item));
        // This is the same cycle guard for the backward walk.
        if (backward.size() > list.count()) break;
    }
    EXPECT_EQ(walked, list.count());
    EXPECT_EQ(backward, forward);
    EXPECT_TRUE(cursorFound) << "the cursor is not one of the list's nodes";
    // An empty list must hold no stale end or cursor pointers.
    if (list.count() == 0) {
        EXPECT_EQ(list.first(), nullptr);
        EXPECT_EQ(list.last(), nullptr);
        EXPECT_EQ(list.cursor(), nullptr);
    }
    return forward;
}

// '-' stands for a null node, so a missing cursor compares as a character with Step::cursor.
char itemAt(const ItemList::Node* node) {
    return node != nullptr ? *static_cast<const char*>(node->item) : '-';
}

// '-' stands for a null answer from iterate, goTo or removeCurrent.
char itemOf(const void* item) {
    return item != nullptr ? *static_cast<const char*>(item) : '-';
}

// ---- Operation sequences ------------------------------------------------------------------------

enum class Op { pushFront, pushBack, insert, iterate, iterateBack, goTo, remove, clear };

// One scripted operation, what it should answer, and the list contents and cursor expected after
// it.
struct Step {
    Op op;
    int argument;  // the item's number to insert, reset, or index
    char answer;   // the item answered, '-' for null, ' ' for an operation with no answer
    // The digits expected head to tail after the step.
    const char* items;
    char cursor;  // '-' for a null cursor
};

// Argument n always points at the character 'n', so arguments must stay within 0 to 9; the array
// is not const because the list stores void pointers.
char items[] = "0123456789";

char run(ItemList& list, const Step& step) {
    // The pointer is formed for every op, even for those that only read argument as a restart flag
    // or an index.
    void* item = &items[step.argument];
    switch (step.op) {
        case Op::pushFront:
            list.pushFront(item);
            return ' ';
        case Op::pushBack:
            list.pushBack(item);
            return ' ';
        case Op::insert:
            // The cases expect the new item before the cursor with the cursor moved onto it, so
            // 1,2 with the cursor on 2 becomes 1,3,2 on 3; with a null cursor it goes to the head,
            // as 5 before 4132.
            list.insertBeforeCursor(item);
            return ' ';
        case Op::iterate:
            // A nonzero argument restarts at the head and zero steps on from the cursor; past the
            // tail the cursor becomes null, and further zero calls keep answering null.
            return itemOf(list.iterate(step.argument));
        case Op::iterateBack:
            // The mirror of iterate: a nonzero argument starts at the tail, and zero steps back
            // toward the head.
            return itemOf(list.iterateBack(step.argument));
        case Op::goTo:
            // The index is zero-based. In the cases, a hit moves the cursor there, while an index
            // at or past the end answers null and leaves the cursor where it was (it stays on 2).
            return itemOf(list.goTo(step.argument));
        case Op::remove:
            // The cases expect the cursor to move to the following node, or to the previous one
            // when the tail goes (removing 3 from 1,3 leaves it on 1), and a null cursor to answer
            // null with no change.
            return itemOf(list.removeCurrent());
        case Op::clear:
            list.clear();
            return ' ';
    }
    // This is reached only for a value outside the enum, and it keeps every path returning.
    return ' ';
}

// Each case starts from a new list, so cursor state never carries from one case into the next.
TEST(ItemList, OperationSequencesKeepTheInvariants) {
    const struct {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"iterate on an empty list, then off the end and on",
         {{Op::iterate, 1, '-', "", '-'},
          {Op::pushBack, 1, ' ', "1", '1'},
          {Op::pushBack, 2, ' ', "12", '2'},
          {Op::iterate, 1, '1', "12", '1'},
          {Op::iterate, 0, '2', "12", '2'},
          {Op::iterate, 0, '-', "12", '-'},
          {Op::iterate, 0, '-', "12", '-'},
          {Op::iterateBack, 0, '-', "12", '-'}}},
        {"iterateBack from the tail to past the head",
         {{Op::pushBack, 1, ' ', "1", '1'},
          {Op::pushBack, 2, ' ', "12", '2'},
          {Op::pushBack, 3, ' ', "123", '3'},
          {Op::iterateBack, 1, '3', "123", '3'},
          {Op::iterateBack, 0, '2', "123", '2'},
          {Op::iterateBack, 0, '1', "123", '1'},
          {Op::iterateBack, 0, '-', "123", '-'},
          {Op::iterateBack, 1, '3', "123", '3'}}},
        {"goTo at, past and before the end; on an empty list",
         {{Op::goTo, 0, '-', "", '-'},
          {Op::pushFront, 2, ' ', "2", '2'},
          {Op::pushFront, 1, ' ', "12", '1'},
          {Op::goTo, 1, '2', "12", '2'},
          {Op::goTo, 2, '-', "12", '2'},
          {Op::goTo, 7, '-', "12", '2'},
          {Op::goTo, 0, '1', "12", '1'}}},
        {"removeCurrent of a middle, the last and the only node, and with a null cursor",
         {{Op::pushBack, 1, ' ', "1", '1'},
          {Op::pushBack, 2, ' ', "12", '2'},
          {Op::pushBack, 3, ' ', "123", '3'},
          {Op::goTo, 1, '2', "123", '2'},
          {Op::remove, 0, '2', "13", '3'},
          {Op::remove, 0, '3', "1", '1'},
          {Op::remove, 0, '1', "", '-'},
          {Op::remove, 0, '-', "", '-'},
          {Op::pushBack, 4, ' ', "4", '4'},
          {Op::iterate, 0, '-', "4", '-'},
          {Op::remove, 0, '-', "4", '-'}}},
        {"removeCurrent of the first node",
         {{Op::pushBack, 1, ' ', "1", '1'},
          {Op::pushBack, 2, ' ', "12", '2'},
          {Op::iterate, 1, '1', "12", '1'},
          {Op::remove, 0, '1', "2", '2'}}},
        {"insertBeforeCursor on the second node, the first and with a null cursor",
         {{Op::pushBack, 1, ' ', "1", '1'},
          {Op::pushBack, 2, ' ', "12", '2'},
          {Op::insert, 3, ' ', "132", '3'},
          {Op::iterate, 1, '1', "132", '1'},
          {Op::insert, 4, ' ', "4132", '4'},
          {Op::iterateBack, 1, '2', "4132", '2'},
          {Op::iterate, 0, '-', "4132", '-'},
          {Op::insert, 5, ' ', "54132", '5'},
          {Op::clear, 0, ' ', "", '-'},
          {Op::insert, 6, ' ', "6", '6'}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ItemList list;
        // The empty list is checked before any step runs.
        checkedItems(list);
        int stepNumber = 0;
        for (const Step& step : c.steps) {
            // The step number is shown with any failure, so a broken invariant points at its step.
            SCOPED_TRACE("step " + std::to_string(++stepNumber));
            EXPECT_EQ(run(list, step), step.answer);
            EXPECT_EQ(checkedItems(list), step.items);
            // Push operations are expected to leave the cursor on the node they add.
            EXPECT_EQ(itemAt(list.cursor()), step.cursor);
        }
    }
}

// ---- Ownership
// -----------------------------------------------------------------------------------

struct Counted {
    // It keeps a reference to a shared counter, so each destruction is visible after the object is
    // gone.
    explicit Counted(int& destroyed) : destroyedCount(destroyed) {}
    ~Counted() { ++destroyedCount; }
    int& destroyedCount;
};

TEST(ItemList, NoOperationFreesItems) {
    int destroyed = 0;
    // The items live on the stack, so destroyed stays 0 only if no list operation or list
    // destructor runs an item's destructor.
    Counted a(destroyed), b(destroyed), c(destroyed), d(destroyed);
    {
        ItemList list;
        list.pushBack(&a);
        list.pushBack(&b);
        list.clear();
        list.pushBack(&c);
        // removeCurrent hands back the item's own pointer, and the caller still owns it.
        EXPECT_EQ(list.removeCurrent(), &c);
        list.pushBack(&d);
        list.pushFront(&a);
    }
    // This counts only the list's work, because a, b, c and d are still alive here.
    EXPECT_EQ(destroyed, 0);

    // A list of heap items: the one who stored them frees them, as list controls do.
    auto* owned = new LabelList;
    // The items here are heap objects that the list does not free, so the test deletes them
    // itself.
    owned->pushBack(new LabelItem(1, "one"));
    owned->pushBack(new LabelItem(2, "two"));
    // iterate(1) restarts at the head and iterate(0) advances, so each stored item is deleted
    // once; deleting an item leaves its node, so the walk goes on.
    for (void* item = owned->iterate(1); item != nullptr; item = owned->iterate(0)) {
        delete static_cast<LabelItem*>(item);
    }
    delete owned;
}

// ---- Finders
// -------------------------------------------------------------------------------------

TEST(ItemList, FindersAnswerTheFirstMatchWithTheCursorOnIt) {
    // first and twin share an id and a label, so the finders must answer the one added first.
    LabelItem first(7, "abc"), second(8, "ABC"), twin(7, "abc");
    // upper is added before lower, so a case-blind search lands on upper while an exact one skips
    // it.
    NameItem upper("ABC"), lower("abc"), again("abc"), empty("");
    LabelList labels;
    NameList names;
    for (LabelItem* item : {&first, &second, &twin}) labels.pushBack(item);
    for (NameItem* item : {&upper, &lower, &again}) names.pushBack(item);

    const struct {
        const char* what;
        void* found;
        void* expected;
    } cases[] = {
        {"id, the first of two", labels.findById(7), &first},
        {"id, a second value", labels.findById(8), &second},
        {"id missing", labels.findById(9), nullptr},
        {"label exact, the first of two", labels.findByLabel(Text("abc")), &first},
        {"label exact, not blind to case", labels.findByLabel(Text("Abc")), nullptr},
        {"name exact", names.findByName(Text("abc")), &lower},
        {"name exact through const char*", names.findByName("abc"), &lower},
        {"name exact misses the other case", names.findByName("aBc"), nullptr},
        {"name ignoring case finds the first", names.findByNameNoCase(Text("abc")), &upper},
        {"name ignoring case through const char*", names.findByNameNoCase("aBC"), &upper},
        {"name missing", names.findByNameNoCase("abcd"), nullptr},
        {"null key, no empty name", names.findByName(static_cast<const char*>(nullptr)), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each finder ran while the cases table was built, so only the answers are compared here.
        EXPECT_EQ(c.found, c.expected);
    }

    // The cursor: on the node found, null after a miss.
    labels.findById(8);
    // ASSERT stops the test before a null cursor would be dereferenced.
    ASSERT_NE(labels.cursor(), nullptr);
    EXPECT_EQ(labels.cursor()->item, &second);
    labels.findById(9);
    // A miss leaves the cursor null, not on the last node tried.
    EXPECT_EQ(labels.cursor(), nullptr);
    names.findByNameNoCase("ABC");
    ASSERT_NE(names.cursor(), nullptr);
    EXPECT_EQ(names.cursor()->item, &upper);

    // A null key is the empty text: it finds an item with an empty name, either way.
    names.pushBack(&empty);
    // The empty item goes last, so a hit proves a null key is matched as empty text, not skipped.
    EXPECT_EQ(names.findByName(static_cast<const char*>(nullptr)), &empty);
    EXPECT_EQ(names.findByNameNoCase(static_cast<const char*>(nullptr)), &empty);
    ASSERT_NE(names.cursor(), nullptr);
    EXPECT_EQ(names.cursor()->item, &empty);
}

// The const char* finders reach the Text ones through their virtual slots.
TEST(ItemList, TextFindersAreOverridable) {
    // The using declarations keep the const char* overloads visible beside the overrides, so the
    // calls below compile and dispatch through the virtual Text versions.
    struct Recording : NameList {
        using NameList::findByName;
        using NameList::findByNameNoCase;
        // It answers null so the test observes only which override ran and with what key.
        NameItem* findByName(const Text& key) override {
            seen += std::string("exact:") + key.chars() + " ";
            return nullptr;
        }
        NameItem* findByNameNoCase(const Text& key) override {
            seen += std::string("blind:") + key.chars() + " ";
            return nullptr;
        }
        std::string seen;
    } list;
    list.findByName("x");
    list.findByNameNoCase("y");
    // Both calls reach their matching Text override in order, with the key passed unchanged.
    EXPECT_EQ(list.seen, "exact:x blind:y ");
}

}  // namespace
