// The scanner against expat as oracle: the same documents give the same elements, attributes
// and text; documents expat refuses, and every truncated document, are errors.
#include <gtest/gtest.h>

#include <cstring>

#include "base/memory_source.h"
#include "base/xlsx_error.h"
#include "xml/xml_scanner.h"
#include "xml_events.h"

namespace tabulon::xlsx::testing {
namespace {

// Builds 300 rows, tens of kilobytes, so that a window of 16 to 64 bytes cannot hold more than a
// sliver of it. Each row mixes both quote styles, multi-byte text next to a reference, a comment
// between cells and an empty element.
std::string longDocument() {
    std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sheetData xmlns=\"urn:x\">";
    for (int i = 0; i < 300; ++i) {
        const std::string n = std::to_string(i);
        doc += "<row r=\"" + n + "\" spans='1:3'><c r=\"A" + n + "\" t=\"s\"><v>" + n + "</v></c>" +
               "<c r=\"B" + n + "\" t=\"inlineStr\"><is><t>中文&amp;" + n +
               "</t></is></c><!-- note " + n + " --><c r=\"C" + n + "\"/></row>\n";
    }
    return doc + "</sheetData>";
}

// A document in UTF-16 with its byte-order mark.
std::string utf16(std::u16string_view text, bool big_endian) {
    // The mark is the character U+FEFF in the chosen byte order; the loop below writes each unit
    // in that same order.
    std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        out += big_endian ? std::string{high, low} : std::string{low, high};
    }
    return out;
}

// U+1F600 lies outside the 16-bit range, so it takes two units here and the scanner has to join a
// surrogate pair.
const std::u16string_view utf16_document =
    u"<?xml version='1.0' encoding='UTF-16' standalone='yes'?>\r\n<a "
    u"b='\u4E2D'>x\U0001F600&amp;</a>";

// Each entry must be a document expat accepts, since the comparison test asserts it, and each is
// also cut short by the truncation test. Several cover the rules XML sets for white space: in text
// "\r\n" and a lone "\r" both become "\n", and in an attribute a literal tab or line end becomes a
// space while "&#9;" stays a tab.
const std::string valid_documents[] = {
    utf16(utf16_document, false),
    utf16(utf16_document, true),
    R"(<a/>)",
    "<?xml version = '1.0'\t encoding = \"UTF-8\"\nstandalone='no' ?><a/>",
    "\xEF\xBB\xBF<?xml version='1.0' encoding='utf-8' standalone='yes'?>\r\n<a>x</a>\n",
    R"(<x:a xmlns:x="urn:a" x:b='1' c = "2"  ><x:b/><x:c></x:c></x:a >)",
    "<a t=\"&lt;&gt;&amp;&quot;&apos;&#65;&#x4E2D;&#x1F600;\">&lt;x&gt;&#10;&#13;&#x9;</a>",
    "<a v=\"tab\there\nnew\r\nline\rcr\" w='&#9;&#10;'>l1\r\nl2\rl3\n</a>",
    "<a><![CDATA[<b>&amp;]]]]><![CDATA[>]]>t<!-- comment - with dash --><?pi some data?>u</a>",
    "<a>]] ]> ] >\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80</a>",
    "<a\n\tb='\"'\r\nc=\"'\"/>",
    "<?pi before?><!-- c --><root><e a='1'>  </e></root><!-- after --><?pi after?>  ",
    "<a>text with &amp;amp; and ; and &#x3C;</a>",
    "<a b='&#0000000065;'>&#x00000000004E2D;</a>",
    "<!--<m>\r\xEF\xBB\xB7\r</m--><m>\r\r\xEF\xBB\xB7\r</m><?p \xE4\xB8\xAD?>\r",
    "<\xE4\xB8\xAD\xE6\x96\x87 \xE5\xB1\x9E='v'/>",
    longDocument(),
};

class ScannerMatchesExpat : public ::testing::TestWithParam<std::string> {};

TEST_P(ScannerMatchesExpat, SameEventsWhateverTheBufferSizes) {
    const std::string& doc = GetParam();
    const auto expected = eventsByExpat(doc);
    // Stops the test here, because the loop below dereferences the expected text.
    ASSERT_TRUE(expected) << "the oracle refuses the document";
    // The first pair leaves ample room; the others make reads and buffer tiny. With one byte per
    // read, a reference such as "&amp;" or a three-byte character is always split between reads,
    // and the events must still not change.
    for (const auto& [piece, window] :
         {std::pair<std::size_t, std::size_t>{1u << 20, 1u << 16}, {1, 16}, {7, 17}, {3, 64}})
        EXPECT_EQ(eventsByScanner(doc, piece, window), *expected)
            << "piece " << piece << " window " << window;
}

INSTANTIATE_TEST_SUITE_P(Documents, ScannerMatchesExpat, ::testing::ValuesIn(valid_documents));

TEST(Scanner, EveryTruncationIsAnError) {
    for (const std::string& doc : valid_documents) {
        // Each cut is parsed again from the start, so the work grows with the square of the
        // length. Of these documents only the long one exceeds 2000 bytes, and it is cut at every
        // 97th byte instead of at each one.
        const std::size_t step = doc.size() > 2000 ? 97 : 1;
        for (std::size_t cut = 0; cut < doc.size(); cut += step) {
            const std::string part = doc.substr(0, cut);
            if (eventsByExpat(part)) continue;  // only trailing white space or comments were cut
            EXPECT_THROW(eventsByScanner(part, 1u << 20, 1u << 16), XlsxError)
                << "cut " << cut << " of " << doc.substr(0, 60);
        }
    }
}

// The name becomes the suffix of the test's name, so it must be unique and made of letters, digits
// or underscores. Where expat_refuses is false the oracle is not asked at all.
struct Malformed {
    const char* name;
    std::string doc;
    bool expat_refuses;  // false where the oracle is not namespace-aware, reads DTDs, is lenient
                         // or has no limit
};

class ScannerRefuses : public ::testing::TestWithParam<Malformed> {};

TEST_P(ScannerRefuses, MalformedDocument) {
    const auto& c = GetParam();
    if (c.expat_refuses) {
        ASSERT_FALSE(eventsByExpat(c.doc)) << "the oracle accepts it";
    }
    // The refusal must not depend on how the bytes arrive: once in large reads, once a byte at a
    // time, both with a 16-byte starting window.
    for (const std::size_t piece : {std::size_t{1} << 20, std::size_t{1}}) {
        try {
            eventsByScanner(c.doc, piece, 16);
            ADD_FAILURE() << "accepted " << c.doc;
        } catch (const XlsxError& e) {
            EXPECT_EQ(e.kind(), ErrorKind::malformed_xml);
            // The cause has to carry a position, whatever the fault; the exact number is checked
            // for one document in ReportsTheByteOffsetOfTheFault.
            EXPECT_NE(e.cause().find("at byte"), std::string::npos);
        }
    }
}

// Apart from the fault it is named for, an entry should be well formed, or it may be refused for
// another reason. NulCharacter gives its length, 8, for this: without it the string would end at
// the NUL and leave "<a>", which is refused merely as unclosed.
const Malformed malformed_documents[] = {
    {"Empty", "", true},
    {"OnlyDeclaration", "<?xml version='1.0'?>", true},
    {"Unclosed", "<a><b></b>", true},
    {"MismatchedEnd", "<a><b></a></b>", true},
    {"EndWithoutStart", "</a>", true},
    {"UnquotedAttribute", "<a b=1/>", true},
    {"AttributeWithoutValue", "<a b/>", true},
    {"DuplicateAttribute", "<a b='1' b='2'/>", true},
    {"NoSpaceBetweenAttributes", "<a b='1'c='2'/>", true},
    {"LessThanInAttribute", "<a b='<'/>", true},
    {"UndefinedEntity", "<a>&nbsp;</a>", true},
    {"UnterminatedReference", "<a>&amp</a>", true},
    {"CharacterReferenceToNul", "<a>&#0;</a>", true},
    {"CharacterReferenceToSurrogate", "<a>&#xD800;</a>", true},
    {"CharacterReferenceTooLarge", "<a>&#x110000;</a>", true},
    {"CdataEndInText", "<a>]]></a>", true},
    {"DoubleDashInComment", "<a><!-- a -- b --></a>", true},
    {"TextAfterRoot", "<a/>x", true},
    {"TwoRoots", "<a/><b/>", true},
    {"TextBeforeRoot", "x<a/>", true},
    {"InvalidUtf8", "<a>\xC3\x28</a>", true},
    {"OverlongUtf8", "<a>\xC0\xAF</a>", true},
    {"NestedTooDeeply",
     [] {
         // All 1025 elements are closed again, so the depth is the only thing the scanner can
         // object to.
         std::string doc;
         for (int i = 0; i < 1025; ++i) doc += "<a>";
         for (int i = 0; i < 1025; ++i) doc += "</a>";
         return doc;
     }(),
     false},
    {"ControlCharacter", std::string("<a>\x01</a>"), true},
    {"InvalidUtf8InComment", "<a><!-- \xEF\xC9\xB7 --></a>", true},
    {"ControlCharacterInInstruction", "<a><?p \x02?></a>", true},
    {"NulCharacter", std::string("<a>\0</a>", 8), true},
    {"LateDeclaration", "<a><?xml version='1.0'?></a>", true},
    {"DeclarationWithAStrayWord", "<?xml version='1.0' 999?><a/>", true},
    {"DeclarationWithoutVersion", "<?xml encoding='utf-8'?><a/>", true},
    {"DeclarationOutOfOrder", "<?xml version='1.0' standalone='yes' encoding='utf-8'?><a/>", true},
    {"DeclarationStandaloneMaybe", "<?xml version='1.0' standalone='maybe'?><a/>", true},
    {"DeclarationWithoutSpace", "<?xml version='1.0'encoding='utf-8'?><a/>", true},
    {"BadName", "<1a/>", true},
    {"SlashWithoutClose", "<a / >", true},
    {"CdataOutsideRoot", "<![CDATA[x]]><a/>", true},
    {"UnboundPrefix", "<x:a/>", false},
    {"Doctype", "<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>", false},
    {"Utf16OddByteCount", utf16(u"<a/>", false) + "x", true},
    {"Utf16UnpairedSurrogate", utf16(u"<a>\xD800x</a>", false), false},
    {"Utf16DeclaredWithoutMark", "<?xml version='1.0' encoding='UTF-16'?><a/>", false},
};

INSTANTIATE_TEST_SUITE_P(Documents, ScannerRefuses, ::testing::ValuesIn(malformed_documents),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(Scanner, ResolvesPrefixesToRegisteredNamespaces) {
    // An unprefixed name takes the default namespace, and a declaration already counts for the
    // element it stands on. So b is 1 and o:b is 2; c changes the default to urn:other and gives
    // 2, which d inherits; m:e binds its own prefix to urn:main and gives 1.
    const std::string doc =
        R"(<a xmlns="urn:main" xmlns:o="urn:other"><b/><o:b/><c xmlns="urn:other"><d/></c><m:e xmlns:m="urn:main"/></a>)";
    // The first tag is 40 bytes long, so its declarations span several reads and exceed the
    // 16-byte starting window.
    MemorySource source(doc, 5);
    XmlScanner xml(source, 16);
    // The numbers are the caller's own choice; ns() reports them for elements in these namespaces.
    // They are registered before the first next(), so the root is resolved with them too.
    xml.mapNamespace("urn:main", 1);
    xml.mapNamespace("urn:other", 2);
    std::string seen;
    for (auto t = xml.next(); t != XmlScanner::Token::end_of_document; t = xml.next())
        if (t == XmlScanner::Token::start_element)
            seen += std::string(xml.localName()) + std::to_string(xml.ns()) + " ";
    EXPECT_EQ(seen, "a1 b1 b2 c2 d2 e1 ");
}

TEST(Scanner, ReportsTheByteOffsetOfTheFault) {
    // "<a>", "<b>", "ok", "</b>" and "<c>" take 3 + 3 + 2 + 4 + 3 = 15 bytes, so the "&" stands at
    // offset 15, counted from zero.
    const std::string doc = "<a><b>ok</b><c>&bad;</c></a>";
    try {
        // With four bytes per read the "&" is the last byte of the fourth read and its name comes
        // in later ones. The offset must count from the start of the document, not of a read.
        eventsByScanner(doc, 4, 16);
        FAIL();
    } catch (const XlsxError& e) {
        EXPECT_NE(e.cause().find("at byte 15"), std::string::npos) << e.cause();
    }
}

}  // namespace
}  // namespace tabulon::xlsx::testing
