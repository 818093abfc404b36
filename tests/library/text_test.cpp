/*
 * Tests the two text types. String keeps a size that counts its terminator, so the empty string
 * has size 1, and a null pointer is read as that empty string. Copies own their bytes, and
 * assigning from self or from inside its own buffer is handled. String compares by size and bytes,
 * finds itself in text only from allowed starts, and reads a stream one line at a time up to 255
 * characters. Text keeps a length and a separate capacity, replaces its buffer only when new
 * content does not fit, compares without case in compare and byte for byte in ==.
 */
#include "library/text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// ---- String ------------------------------------------------------------------------------------

TEST(String, NullAndEmptyAreTheOneByteEmptyString) {
    const String fromNull(nullptr);
    EXPECT_EQ(fromNull.size(), 1u);
    EXPECT_STREQ(fromNull.data(), "");
    EXPECT_TRUE(fromNull == "");
    EXPECT_TRUE(fromNull == String());
    // A String built from null holds "", but comparing it with a null pointer is false: null is
    // not taken as the empty string on the right side of ==.
    EXPECT_FALSE(fromNull == static_cast<const char*>(nullptr));
    // A width of 255 means a line of 255 characters plus its terminator fills 256 bytes; see the
    // long-line test below.
    EXPECT_EQ(fromNull.readWidth(), 255u);

    String assigned("abc");
    assigned = static_cast<const char*>(nullptr);
    EXPECT_EQ(assigned.size(), 1u);
    EXPECT_STREQ(assigned.data(), "");
}

TEST(String, CopiesOwnTheirCharacters) {
    String original("light");
    String copy(original);
    String assigned;
    assigned = original;
    original = "other";
    EXPECT_STREQ(copy.data(), "light");
    EXPECT_STREQ(assigned.data(), "light");
    // "light" has five characters; the size counts the terminator as well, giving 6.
    EXPECT_EQ(copy.size(), 6u);

    assigned = assigned;
    EXPECT_STREQ(assigned.data(), "light");
}

TEST(String, TakesTextFromInsideItself) {
    String comment("//a comment");
    // The source starts two bytes into the String's own buffer. The text must be taken before the
    // old buffer is replaced, or the copy would read from storage that no longer holds it.
    comment = comment.data() + 2;
    EXPECT_STREQ(comment.data(), "a comment");
    // "a comment" is 9 characters plus the terminator.
    EXPECT_EQ(comment.size(), 10u);
}

TEST(String, ComparesSizeAndBytes) {
    EXPECT_TRUE(String("ab") == String("ab"));
    EXPECT_FALSE(String("ab") == String("abc"));
    EXPECT_FALSE(String("ab") == String("aB"));
    EXPECT_TRUE(String("ab") == "ab");
    EXPECT_FALSE(String("ab") == "a");
    EXPECT_FALSE(String("ab") == "abc");
}

TEST(String, ConcatenatesWithOneTerminator) {
    const struct {
        const char *left, *right, *joined;
    } cases[] = {{"ab", "", "ab"}, {"", "cd", "cd"}, {"", "", ""}, {"ab", "cd", "abcd"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.left) + "+" + c.right);
        const String joined = String(c.left) + String(c.right);
        EXPECT_STREQ(joined.data(), c.joined);
        // The joined size is the characters plus one: "ab" + "cd" gives 5, not 3 + 3, because only
        // one terminator is kept.
        EXPECT_EQ(joined.size(), std::string(c.joined).size() + 1);
    }
}

// The cases show how lastStart works. 0 allows every start that fits. A positive value allows
// starts 0 through lastStart, so "cd" at index 2 is missed with 1 and found with 2. A value past
// the last fitting start is cut back to it. A negative value tries no start. An empty needle or a
// needle longer than the text never occurs.
TEST(String, OccursInTriesOnlyTheStartsAllowed) {
    const struct {
        const char* what;
        const char* needle;
        const char* text;
        int lastStart;
        bool occurs;
    } cases[] = {
        {"at position 2, every start", "cd", "abcdef", 0, true},
        {"starts 0 and 1 only", "cd", "abcdef", 1, false},
        {"start 2 allowed", "cd", "abcdef", 2, true},
        {"at the last fitting start", "ef", "abcdef", 0, true},
        {"lastStart past the end", "ef", "abcdef", 40, true},
        {"first position", "ab", "abcdef", 0, true},
        {"absent", "xy", "abcdef", 0, false},
        {"whole text", "abcdef", "abcdef", 0, true},
        {"longer than the text", "abcdefg", "abcdef", 0, false},
        {"empty String occurs nowhere", "", "abcdef", 0, false},
        {"empty text", "ab", "", 0, false},
        {"negative lastStart tries nothing", "ab", "abcdef", -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(String(c.needle).occursIn(c.text, c.lastStart), c.occurs);
    }
    // Null text holds nothing to search, so the answer is false.
    EXPECT_FALSE(String("ab").occursIn(nullptr, 0));
}

TEST(String, WritesItsCharactersToAStream) {
    std::ostringstream out;
    out << String("glow") << '|' << String();
    // An empty String writes no bytes, terminator included, so the output ends at the bar.
    EXPECT_EQ(out.str(), "glow|");
}

TEST(String, ReadsOneLineAtATime) {
    std::istringstream in("first line\nsecond\n");
    String a("old"), b, c("stays?");
    in >> a >> b;
    EXPECT_STREQ(a.data(), "first line");
    EXPECT_STREQ(b.data(), "second");
    // Both lines ended in a break, so neither read reached the end, and the stream is still good.
    EXPECT_TRUE(in.good());

    in >> c;  // the end of the stream: empty, and the stream fails
    EXPECT_STREQ(c.data(), "");
    // The third read finds only the end of the stream. The target is still overwritten with the
    // empty string rather than keeping "stays?".
    EXPECT_TRUE(in.fail());

    String d("kept?");
    in >> d;  // a failed stream gives the empty String
    // Reading from a stream that has already failed also empties the target, so a caller can't
    // tell a kept old value from a read one by its content.
    EXPECT_STREQ(d.data(), "");
}

TEST(String, ReadsAnEmptyLineAndALastLineWithoutItsBreak) {
    std::istringstream in("\nlast");
    String a("x"), b;
    in >> a >> b;
    EXPECT_STREQ(a.data(), "");
    EXPECT_STREQ(b.data(), "last");
    // The final line has no break. It is still read whole, and only end-of-file is reached, so
    // fail stays clear.
    EXPECT_FALSE(in.fail());
}

TEST(String, LeavesTheRestOfALongLineInTheStream) {
    // 255 characters is exactly the read width. The input line has 257 characters, so the first
    // read stops at the width.
    const std::string first(255, 'a');
    std::istringstream in(first + "bc\nnext\n");
    String a, b, c;
    in >> a >> b >> c;
    EXPECT_EQ(std::string(a.data()), first);
    // The two characters past the width are not dropped. They come out as the next line, and that
    // line's break ends them.
    EXPECT_STREQ(b.data(), "bc");
    EXPECT_STREQ(c.data(), "next");

    std::istringstream exact(first + "\nnext");  // exactly the read width: the break is taken
    exact >> a >> b;
    // 255 characters plus the terminator. The break right after them is taken with the line, so
    // the next read gets "next", not an empty line.
    EXPECT_EQ(a.size(), 256u);
    EXPECT_STREQ(b.data(), "next");
}

// ---- Text --------------------------------------------------------------------------------------

TEST(Text, EmptyTextRecordsCapacityOne) {
    const Text empty;
    EXPECT_STREQ(empty.chars(), "");
    EXPECT_EQ(empty.length(), 0u);
    // Capacity 1 is room for the terminator alone. Both the default and the null constructor
    // record it, rather than 0.
    EXPECT_EQ(empty.capacity(), 1u);

    const Text fromNull(nullptr);
    EXPECT_EQ(fromNull.capacity(), 1u);
    const Text copyOfEmpty(empty);
    EXPECT_STREQ(copyOfEmpty.chars(), "");
}

TEST(Text, AssignmentReplacesTheBufferOnlyWhenTheTextDoesNotFit) {
    Text text("about");
    EXPECT_EQ(text.length(), 5u);
    // Capacity is length plus one: 5 characters need 6 bytes.
    EXPECT_EQ(text.capacity(), 6u);

    text = "ab";  // fits: the buffer and its capacity stay
    EXPECT_STREQ(text.chars(), "ab");
    EXPECT_EQ(text.length(), 2u);
    EXPECT_EQ(text.capacity(), 6u);

    text = "abcdefgh";
    EXPECT_STREQ(text.chars(), "abcdefgh");
    // Eight characters need 9 bytes, more than 6, so the buffer is replaced with one of exactly 9
    // bytes and not a doubled one.
    EXPECT_EQ(text.capacity(), 9u);

    text = text.chars() + 3;  // the source lies in the buffer itself
    EXPECT_STREQ(text.chars(), "defgh");

    text = static_cast<const char*>(nullptr);
    EXPECT_STREQ(text.chars(), "");
    // Assigning null resets the capacity to 1 instead of keeping the 9-byte buffer, unlike a
    // fitting assignment, which keeps the old buffer.
    EXPECT_EQ(text.capacity(), 1u);

    Text other("other");
    other = Text("copied");
    EXPECT_STREQ(other.chars(), "copied");
}

TEST(Text, AppendingGrowsToLengthPlusTheNewBytes) {
    Text text("ab");  // capacity 3
    text += "cd";     // 3 <= 2 + 3: grows to 5
    EXPECT_STREQ(text.chars(), "abcd");
    EXPECT_EQ(text.length(), 4u);
    EXPECT_EQ(text.capacity(), 5u);

    text = "a";   // fits: length 1, capacity 5
    text += "b";  // 5 > 1 + 2: appended in place
    EXPECT_STREQ(text.chars(), "ab");
    EXPECT_EQ(text.capacity(), 5u);

    // Length 2 and capacity 5 meet the growth test, 5 <= 2 + 3, so the buffer is replaced while
    // its own bytes are the source. The source must be read before the old buffer goes.
    text += text.chars();  // appending itself
    EXPECT_STREQ(text.chars(), "abab");

    text += nullptr;
    // Appending null changes nothing, and no growth test is passed.
    EXPECT_STREQ(text.chars(), "abab");

    const Text joined = Text("VelaLight") + " v1.0";
    EXPECT_STREQ(joined.chars(), "VelaLight v1.0");
    // 9 characters plus 5 give a length of 14.
    EXPECT_EQ(joined.length(), 14u);
}

TEST(Text, ComparesWithoutCaseAndEqualsByteForByte) {
    EXPECT_EQ(Text("glare").compare("GLARE"), 0);
    EXPECT_LT(Text("apple").compare("Banana"), 0);
    EXPECT_GT(Text("b").compare("A"), 0);
    EXPECT_LT(Text("ab").compare("abc"), 0);
    // A null argument compares as equal, 0, rather than ordering the Text after or before it.
    EXPECT_EQ(Text("x").compare(nullptr), 0);

    EXPECT_TRUE(Text("glare") == Text("glare"));
    EXPECT_FALSE(Text("glare") == Text("Glare"));
    // A default Text and one made from "" hold the same single terminator, so they are equal.
    EXPECT_TRUE(Text() == Text(""));
}

}  // namespace
