// File names in the command's messages, quoted as GNU tools quote them; each expected text is
// what GNU coreutils 9.1 prints for the name in an error message (`cat -- NAME` in C.UTF-8).
#include "QuotedName.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

class QuotedNameTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr); }
    void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

TEST_F(QuotedNameTest, QuotesOnlyWhatNeedsItAsGnuToolsDo)
{
    const struct {
        const char* name;
        const char* quoted;
    } cases[] = {
        {"plain.jpg", "plain.jpg"},
        {"dir/x_1%+,-.@]y.bmp", "dir/x_1%+,-.@]y.bmp"},
        {"写真.jpg", "写真.jpg"},
        {"x#", "x#"},
        {"a{b}", "a{b}"},
        {"", "''"},
        {"a b.jpg", "'a b.jpg'"},
        {"a:b.jpg", "'a:b.jpg'"},
        {"#x", "'#x'"},
        {"~x", "'~x'"},
        {"{", "'{'"},
        {"x=y", "'x=y'"},
        {"q?.jpg", "'q?.jpg'"},
        {"a\\b", "'a\\b'"},
        {"it's.jpg", "\"it's.jpg\""},
        {"it's:x", "\"it's:x\""},
        {"~it's", "\"~it's\""},
        {"写真's", "\"写真's\""},
        {"it's~", "'it'\\''s~'"},
        {"it's $x.jpg", "'it'\\''s $x.jpg'"},
        {"a\nb.jpg", "'a'$'\\n''b.jpg'"},
        {"\n", "''$'\\n'"},
        {"a\tb", "'a'$'\\t''b'"},
        {"\na'b", "''$'\\n''a'\\''b'"},
        {"a'b\nc", "'a'\\''b'$'\\n''c'"},
        {"esc\x1b[31m", "'esc'$'\\033''[31m'"},
        {"del\x7f", "'del'$'\\177'"},
        {"\xff.jpg", "''$'\\377''.jpg'"},
        {"nel\xc2\x85.jpg", "'nel'$'\\302\\205''.jpg'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuotedName(c.name), c.quoted) << c.name;
}

// In the C locale no byte beyond ASCII is a printable character.
TEST_F(QuotedNameTest, FollowsTheLocalesCharacters)
{
    std::setlocale(LC_CTYPE, "C");
    EXPECT_EQ(QuotedName("é.jpg"), "''$'\\303\\251''.jpg'");
}

TEST_F(QuotedNameTest, QuotesTheFirstNameAMessageHolds)
{
    EXPECT_EQ(WithNameQuoted("cannot open a b-tinted.bmp", {"a b-tinted.bmp", "a b"}), "cannot open 'a b-tinted.bmp'");
    EXPECT_EQ(WithNameQuoted("cannot open a b now", {"a b-tinted.bmp", "a b"}), "cannot open 'a b' now");
    EXPECT_EQ(WithNameQuoted("no name here", {"x\ny"}), "no name here");
}

}  // namespace
