/*
 * Tests the conversion, path and startup helpers: StrToInt with its decimal and hexadecimal rules
 * and EConvertError on rejected text, IntToStr, and ExtractFilePath and ExpandFileName. It also
 * tests the command line kept by SetCommandLine and read through ParamCount and ParamStr, and
 * FileExists on entries made in a fresh temporary folder.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "Exception.h"
#include "SysUtils.h"

namespace {

struct IntCase {
    std::string text;
    std::optional<int> value;  // nullopt: rejected
};

TEST(StrToInt, AcceptsAndRejects)
{
    // Leading whitespace and one sign are allowed, but trailing characters are not. Hex takes $,
    // 0x or x in either case, and leading zeros do not count against the limit. Decimal must fit
    // in int, while hex may use all 32 bits and a minus sign applies after the wrap: -$FFFFFFFF is
    // -(-1) = 1. A NUL byte or full-width digits are rejected.
    const IntCase cases[] = {
        {"12", 12}, {" 12", 12}, {"\t\n 12", 12}, {"+5", 5}, {"-128", -128}, {"007", 7},
        {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
        {"$1F", 31}, {"0x1F", 31}, {"0X1f", 31}, {"x1f", 31}, {"X1F", 31}, {"-$1F", -31},
        {"+0x10", 16}, {"$000000001F", 31}, {"$7FFFFFFF", INT32_MAX},
        // Hexadecimal uses all 32 bits and wraps into the negative range.
        {"$FFFFFFFF", -1}, {"$80000000", INT32_MIN}, {"-$80000000", INT32_MIN}, {"-$FFFFFFFF", 1},
        {"2147483648", std::nullopt}, {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt}, {"$100000000", std::nullopt},
        {"12 ", std::nullopt}, {"", std::nullopt}, {" ", std::nullopt}, {"abc", std::nullopt},
        {"-", std::nullopt}, {"+-5", std::nullopt}, {"- 5", std::nullopt}, {"$", std::nullopt},
        {"0x", std::nullopt}, {"x", std::nullopt}, {"$G", std::nullopt}, {"1F", std::nullopt},
        {"1.5", std::nullopt}, {"1e3", std::nullopt}, {"$ 1", std::nullopt},
        {std::string("12\0", 3), std::nullopt}, {"１２", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("text: '" + c.text + "'");
        if (c.value) {
            EXPECT_EQ(StrToInt(c.text), *c.value);
        } else {
            EXPECT_THROW(StrToInt(c.text), EConvertError);
        }
    }
}

TEST(StrToInt, MessageNamesTheText)
{
    try {
        StrToInt("abc");
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        // The message quotes the rejected text inside a Japanese sentence.
        EXPECT_EQ(e.Message(), "'abc' は数値ではありません");
    }
}

TEST(IntToStr, Decimal)
{
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(127), "127");
    EXPECT_EQ(IntToStr(-127), "-127");
    // The most negative int prints in full, with no overflow on negation.
    EXPECT_EQ(IntToStr(INT32_MIN), "-2147483648");
}

TEST(ExtractFilePath, FolderPartWithSeparator)
{
    // ExtractFilePath keeps everything up to and including the last '/' and gives empty text when
    // there is none; only '/' separates.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"photo.jpg", ""},
        {"/photo.jpg", "/"},
        {"/home/user/Pictures/photo.jpg", "/home/user/Pictures/"},
        {"/home/user/Pictures/", "/home/user/Pictures/"},
        {"rel/dir/a.bmp", "rel/dir/"},
        {"/home/user/写真/表.jpg", "/home/user/写真/"},  // no UTF-8 byte of 表 can be '/'
        {"C:\\pics\\a.bmp", ""},                          // backslash and colon are name characters
    };
    for (const auto& [name, folder] : cases)
        EXPECT_EQ(ExtractFilePath(name), folder) << name;
}

TEST(ExpandFileName, FullPathFromTheCurrentFolder)
{
    // Relative names are joined to the current folder, and ".", ".." and doubled slashes are
    // collapsed.
    const std::string here = std::filesystem::current_path().string();
    const std::pair<std::string, std::string> cases[] = {
        {"/home/user/photo.jpg", "/home/user/photo.jpg"},
        {"photo.jpg", here + "/photo.jpg"},
        {"./写真/a.bmp", here + "/写真/a.bmp"},
        {"/home/user/../other/./a.bmp", "/home/other/a.bmp"},
        {"//home//user/a.bmp", "/home/user/a.bmp"},
    };
    for (const auto& [name, full] : cases)
        EXPECT_EQ(ExpandFileName(name), full) << name;
}

TEST(ParamStr, ProgramNameThenArguments)
{
    // Before any SetCommandLine there are no arguments; the program name is index 0 and is not
    // counted.
    EXPECT_EQ(ParamCount(), 0);
    SetCommandLine({"tintara", "a.jpg", "b.bmp"});
    EXPECT_EQ(ParamCount(), 2);
    EXPECT_EQ(ParamStr(0), "tintara");
    EXPECT_EQ(ParamStr(2), "b.bmp");
    EXPECT_EQ(ParamStr(3), "");
    // An index outside the list, negative or past the end, gives empty text rather than failing.
    EXPECT_EQ(ParamStr(-1), "");
    SetCommandLine({});
    EXPECT_EQ(ParamCount(), 0);
    EXPECT_EQ(ParamStr(0), "");
}

TEST(FileExists, FilesButNotFolders)
{
    // mkdtemp replaces the X's and creates the folder; in it go an empty file and a link to a name
    // that does not exist.
    char dir[] = "/tmp/tintara-fileexists-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string folder = dir;
    const std::string file = folder + "/a.bmp";
    const std::string link = folder + "/dangling";
    close(open(file.c_str(), O_CREAT | O_WRONLY, 0644));
    ASSERT_EQ(symlink((folder + "/missing").c_str(), link.c_str()), 0);

    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FileExists(folder));
    EXPECT_FALSE(FileExists(folder + "/"));
    EXPECT_FALSE(FileExists(folder + "/missing"));
    // A link whose target is missing does not count, nor does a path that treats a file as a
    // folder.
    EXPECT_FALSE(FileExists(link));
    EXPECT_FALSE(FileExists(file + "/x"));
    EXPECT_FALSE(FileExists(""));

    // The entries go before the folder, since rmdir removes only an empty folder.
    unlink(link.c_str());
    unlink(file.c_str());
    rmdir(dir);
}

}  // namespace
