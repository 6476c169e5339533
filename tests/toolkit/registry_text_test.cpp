/*
 * Tests a reader and writer for registry text in the regedit form: a REGEDIT4 header, bracketed
 * key lines and value lines. Each test builds text and parses it with ParseRegistryText. It looks
 * values up with FindValue, may change them with SetValue or AddKey, and then compares
 * FormatRegistryText output with expected text byte for byte. Formatting a document that was not
 * edited must reproduce its input exactly. So the parse keeps each line as written, and edits
 * touch only the lines they concern.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RegistryText.h"

namespace {

// Every value case sits in this key; one test spells it in lower case to show that lookup ignores
// case.
const std::string kKey = "HKEY_CURRENT_USER\\Software\\Korvel\\Tintara";

// Copies a string's bytes unchanged and adds no terminator, so REG_SZ expectations are raw UTF-8;
// Bytes("写真") gives six bytes.
std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// One row: the value text, the name FindValue must find, and the expected type and data; hex(7)
// and hex(b) give their type in hexadecimal, hence 7 and 11.
struct ValueCase {
    std::string line;  // a value line (with continuations) inside the Tintara key
    std::string name;
    RegValue value;
};

TEST(RegistryText, ParsesValueForms)
{
    // dword data is four bytes, low byte first: 00000177 gives 77 01 00 00, and 1f shows fewer
    // than eight digits are read. "@" names the value with the empty name. A trailing backslash
    // carries hex bytes onto the next line. The last row has no line end at all.
    const ValueCase cases[] = {
        {"\"Top\"=dword:00000177\n", "Top", {REG_DWORD, {0x77, 0x01, 0, 0}}},
        {"\"Neg\"=dword:FFFFFF80\n", "Neg", {REG_DWORD, {0x80, 0xFF, 0xFF, 0xFF}}},
        {"\"Short\"=dword:1f\n", "Short", {REG_DWORD, {0x1F, 0, 0, 0}}},
        {"\"Dir\"=\"/home/user/Pictures/\"\n", "Dir", {REG_SZ, Bytes("/home/user/Pictures/")}},
        {"\"Dir\"=\"C:\\\\a \\\"b\\\"\\\\\"\n", "Dir", {REG_SZ, Bytes("C:\\a \"b\"\\")}},
        {"\"Esc \\\"q\\\" \\\\\"=\"\"\n", "Esc \"q\" \\", {REG_SZ, {}}},
        {"\"Dir\"=\"写真\"\r\n", "Dir", {REG_SZ, Bytes("写真")}},
        {"@=\"default\"\n", "", {REG_SZ, Bytes("default")}},
        {"\"Bin\"=hex:01,ff,0A\n", "Bin", {REG_BINARY, {0x01, 0xFF, 0x0A}}},
        {"\"Empty\"=hex:\n", "Empty", {REG_BINARY, {}}},
        {"\"Exp\"=hex(2):25,00\n", "Exp", {REG_EXPAND_SZ, {0x25, 0x00}}},
        {"\"Multi\"=hex(7):61,00,00,\\\n  62,00,00\n", "Multi", {7, {0x61, 0, 0, 0x62, 0, 0}}},
        {"\"Q\"=hex(b):01,02,03,04,05,06,07,08\n", "Q", {11, {1, 2, 3, 4, 5, 6, 7, 8}}},
        {"\"Spaced\" = dword:00000001  \n", "Spaced", {REG_DWORD, {1, 0, 0, 0}}},
        {"\"NoEnd\"=dword:00000002", "NoEnd", {REG_DWORD, {2, 0, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The same text must come back at the end of the loop, so uppercase hex, short dwords,
        // spaces around '=', CRLF and a missing final line end all survive a parse.
        const std::string text = "REGEDIT4\n\n[" + kKey + "]\n" + c.line;
        const auto doc = ParseRegistryText(text);
        ASSERT_TRUE(doc);
        const RegValue* value = FindValue(*doc, kKey, c.name);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(*value, c.value);
        EXPECT_EQ(FormatRegistryText(*doc), text);
    }
}

TEST(RegistryText, RejectsWhatIsNotAStoreFile)
{
    const std::string key = "[" + kKey + "]\n";
    // Each must make ParseRegistryText return an empty result: a byte-order mark or the version 5
    // header, a value before any key, an unclosed bracket, a missing '=', bad dword digits or a
    // nine-digit dword, qword and '-' forms, the \n escape, an unclosed or followed quote,
    // malformed hex bytes or type, and a continuation into non-hex.
    const std::string cases[] = {
        "garbage\n",
        "\xEF\xBB\xBFREGEDIT4\n",
        "Windows Registry Editor Version 5.00\n",
        "REGEDIT4\n\n\"Top\"=dword:00000001\n",  // a value outside every key
        "REGEDIT4\n\n[" + kKey + "\n",
        "REGEDIT4\n\n" + key + "\"Top\"\n",
        "REGEDIT4\n\n" + key + "\"Top=dword:00000001\n",
        "REGEDIT4\n\n" + key + "\"Top\"=dword:\n",
        "REGEDIT4\n\n" + key + "\"Top\"=dword:123456789\n",
        "REGEDIT4\n\n" + key + "\"Top\"=dword:0000001g\n",
        "REGEDIT4\n\n" + key + "\"Top\"=qword:00000001\n",
        "REGEDIT4\n\n" + key + "\"Top\"=-\n",
        "REGEDIT4\n\n" + key + "\"Dir\"=\"a\\nb\"\n",
        "REGEDIT4\n\n" + key + "\"Dir\"=\"open\n",
        "REGEDIT4\n\n" + key + "\"Dir\"=\"a\" trailing\n",
        "REGEDIT4\n\n" + key + "\"Bin\"=hex:1,234\n",
        "REGEDIT4\n\n" + key + "\"Bin\"=hex:01,,02\n",
        "REGEDIT4\n\n" + key + "\"Bin\"=hex(zz):01\n",
        "REGEDIT4\n\n" + key + "\"Bin\"=hex(2:01\n",
        "REGEDIT4\n\n" + key + "\"Bin\"=hex:01,\\\n  zz\n",
    };
    for (const auto& text : cases)
        EXPECT_FALSE(ParseRegistryText(text)) << text;
}

TEST(RegistryText, EmptyTextIsANewStore)
{
    // Empty text is accepted as a document with no keys, and writing it adds the header and a
    // blank line.
    const auto doc = ParseRegistryText("");
    ASSERT_TRUE(doc);
    EXPECT_EQ(FormatRegistryText(*doc), "REGEDIT4\n\n");
}

TEST(RegistryText, WritesNewKeysAndValuesInRegeditForm)
{
    // Keys and values set on a new document are written in call order with lowercase hex, and
    // quotes and backslashes are escaped with a backslash. REG_EXPAND_SZ is written as hex(2)
    // bytes with no terminator added. A blank line closes the new key.
    RegDocument doc = NewRegistryDocument();
    SetValue(doc, kKey, "Top", {REG_DWORD, {0x77, 0x01, 0, 0}});
    SetValue(doc, kKey, "Cb", {REG_DWORD, {0x80, 0xFF, 0xFF, 0xFF}});
    SetValue(doc, kKey, "Dir", {REG_SZ, Bytes("/a\\\"b\"/")});
    SetValue(doc, kKey, "Odd", {REG_SZ, Bytes("a\nb")});
    SetValue(doc, kKey, "Exp", {REG_EXPAND_SZ, Bytes("%HOME%")});
    const std::string expected =
        "REGEDIT4\n"
        "\n"
        "[HKEY_CURRENT_USER\\Software\\Korvel\\Tintara]\n"
        "\"Top\"=dword:00000177\n"
        "\"Cb\"=dword:ffffff80\n"
        "\"Dir\"=\"/a\\\\\\\"b\\\"/\"\n"
        "\"Odd\"=hex(1):61,0a,62\n"  // a line break cannot stand inside quotes
        "\"Exp\"=hex(2):25,48,4f,4d,45,25\n"
        "\n";
    EXPECT_EQ(FormatRegistryText(doc), expected);
    const auto back = ParseRegistryText(expected);
    ASSERT_TRUE(back);
    // Reading the written text back must give each value's type and bytes as they were set.
    for (const char* name : {"Top", "Cb", "Dir", "Odd", "Exp"})
        EXPECT_EQ(*FindValue(*back, kKey, name), *FindValue(doc, kKey, name)) << name;
}

TEST(RegistryText, LongHexWrapsAndReadsBack)
{
    RegDocument doc = NewRegistryDocument();
    RegValue big{REG_BINARY, {}};
    // A hundred bytes, about 300 characters as hex, so the line has to wrap.
    for (int i = 0; i < 100; ++i)
        big.data.push_back(uint8_t(i));
    SetValue(doc, kKey, "Big", big);
    const std::string text = FormatRegistryText(doc);
    size_t longest = 0;
    // Measures each line between newlines; the longest must fit in 80 characters.
    for (size_t pos = 0, end; pos < text.size(); pos = end + 1) {
        end = text.find('\n', pos);
        longest = std::max(longest, end - pos);
    }
    EXPECT_LE(longest, 80u);
    // A wrapped line ends with a comma and backslash, and the next one starts with two spaces.
    EXPECT_NE(text.find(",\\\n  "), std::string::npos);
    const auto back = ParseRegistryText(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*FindValue(*back, kKey, "Big"), big);
}

TEST(RegistryText, EditsKeepEveryOtherLineAsItWas)
{
    // The file has CRLF endings and comment lines, a line that is neither a key nor a value, the
    // target key twice in different case, and no line end after its last line.
    const std::string original =
        "REGEDIT4\r\n"
        "; settings\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Other]\r\n"
        "\"Top\"=dword:00000005\r\n"
        "\r\n"
        "[hkey_current_user\\software\\korvel\\tintara]\r\n"
        "\"TOP\"=dword:00000001\r\n"
        "\"Multi\"=hex(7):61,00,\\\r\n"
        "    00\r\n"
        "something odd\r\n"
        "\"Top\"=dword:00000002\r\n"
        "; end\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Korvel\\Tintara]\r\n"
        "\"Dir\"=\"/x/\"\r\n"
        "\"Keep\"=hex(b):01,00,00,00,00,00,00,00";
    auto doc = ParseRegistryText(original);
    ASSERT_TRUE(doc);
    // The value in force is the last of its name, whatever the case of key and name.
    EXPECT_EQ(FindValue(*doc, kKey, "top")->data[0], 2);
    // A value of the same name in another key stays separate.
    EXPECT_EQ(FindValue(*doc, "HKEY_CURRENT_USER\\Software\\Other", "Top")->data[0], 5);

    // Only the line in force is rewritten, keeping its name's spelling, so "TOP" and the odd line
    // stay. An equal value leaves Dir's line alone. A new name goes after the last line of the
    // key's last section, in the file's CRLF, and the unfinished line before it gets its CRLF
    // first.
    SetValue(*doc, kKey, "Top", {REG_DWORD, {3, 0, 0, 0}});
    SetValue(*doc, kKey, "Dir", {REG_SZ, Bytes("/x/")});  // unchanged: its line stays as it was
    SetValue(*doc, kKey, "Cb", {REG_DWORD, {0x80, 0, 0, 0}});
    const std::string expected =
        "REGEDIT4\r\n"
        "; settings\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Other]\r\n"
        "\"Top\"=dword:00000005\r\n"
        "\r\n"
        "[hkey_current_user\\software\\korvel\\tintara]\r\n"
        "\"TOP\"=dword:00000001\r\n"
        "\"Multi\"=hex(7):61,00,\\\r\n"
        "    00\r\n"
        "something odd\r\n"
        "\"Top\"=dword:00000003\r\n"
        "; end\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Korvel\\Tintara]\r\n"
        "\"Dir\"=\"/x/\"\r\n"
        "\"Keep\"=hex(b):01,00,00,00,00,00,00,00\r\n"
        "\"Cb\"=dword:00000080\r\n";
    EXPECT_EQ(FormatRegistryText(*doc), expected);
}

TEST(RegistryText, AddedKeyFollowsABlankLine)
{
    // The last line has no line end, so one is added before the new key.
    auto doc = ParseRegistryText("REGEDIT4\n\n[HKEY_CURRENT_USER\\Other]\n\"A\"=\"b\"");
    ASSERT_TRUE(doc);
    EXPECT_FALSE(HasKey(*doc, kKey));
    // AddKey writes the key at the end after a blank line, and HasKey sees it before it has any
    // value.
    AddKey(*doc, kKey);
    EXPECT_TRUE(HasKey(*doc, kKey));
    SetValue(*doc, kKey, "Width", {REG_DWORD, {0x58, 0x02, 0, 0}});
    EXPECT_EQ(FormatRegistryText(*doc),
              "REGEDIT4\n\n[HKEY_CURRENT_USER\\Other]\n\"A\"=\"b\"\n"
              "\n[HKEY_CURRENT_USER\\Software\\Korvel\\Tintara]\n\"Width\"=dword:00000258\n\n");
}

TEST(RegistryText, ALastLineCutAfterItsCarriageReturnStaysReadable)
{
    // The text ends with a carriage return and no line feed. Writing completes it to CRLF before
    // adding Cb, so the read back still finds Cr's value 0x90.
    auto doc = ParseRegistryText("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Korvel\\Tintara]\r\n\"Cr\"=dword:00000090\r");
    ASSERT_TRUE(doc);
    SetValue(*doc, kKey, "Cb", {REG_DWORD, {0x6a, 0, 0, 0}});
    const std::string text = FormatRegistryText(*doc);
    EXPECT_EQ(text, "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Korvel\\Tintara]\r\n\"Cr\"=dword:00000090\r\n"
                    "\"Cb\"=dword:0000006a\r\n");
    auto again = ParseRegistryText(text);
    ASSERT_TRUE(again);
    EXPECT_EQ(FindValue(*again, kKey, "Cr")->data[0], 0x90);
}

}  // namespace
