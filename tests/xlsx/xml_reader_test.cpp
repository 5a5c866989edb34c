#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/errors.h"
#include "xlsx/xml/xml_reader.h"
#include "xlsx_test_support.h"

using namespace varnex;

namespace {

// Hands out its bytes a few at a time, as a slow entry stream would.
class TTrickleSource final : public TXmlByteSource {
public:
    TTrickleSource(std::string bytes, std::size_t step) : FBytes(std::move(bytes)), FStep(step) {}
    std::size_t Read(std::uint8_t* buffer, std::size_t count) override
    {
        const std::size_t n = std::min({count, FStep, FBytes.size() - FPos});
        std::copy_n(FBytes.data() + FPos, n, buffer);
        FPos += n;
        return n;
    }

private:
    std::string FBytes;
    std::size_t FStep;
    std::size_t FPos = 0;
};

std::string Utf8(const std::u16string& text) { return ToUtf8(text); }

// The decoded text of the first <t> element of `xml`.
std::u16string TextOfT(const std::string& xml)
{
    TMemoryByteSource source(xml);
    TXmlReader reader(source);
    while (reader.Read())
        if (reader.IsStartElement() && reader.LocalName() == u"t") return reader.ReadText();
    ADD_FAILURE() << "no <t> in " << xml;
    return {};
}

// Every node of the part, "<name>" for start tags, "</name>" for end tags, "<name/>" for empty ones.
std::string Trace(TXmlByteSource& source)
{
    TXmlReader reader(source);
    std::string trace;
    while (reader.Read()) {
        const std::string name = Utf8(reader.QualifiedName());
        if (reader.IsEndElement()) trace += "</" + name + ">";
        else trace += reader.IsEmptyElement() ? "<" + name + "/>" : "<" + name + ">";
    }
    return trace;
}

// Reads the whole document, the text of every <t> and the namespace of every element.
void ReadAll(const std::string& xml)
{
    TMemoryByteSource source(xml);
    TXmlReader reader(source);
    while (reader.Read()) {
        if (reader.IsStartElement() && reader.LocalName() == u"t") reader.ReadText();
        if (reader.IsStartElement()) reader.NamespaceUri();
    }
}

std::string Utf16(const std::u16string& text, bool little, bool bom)
{
    std::string out;
    if (bom) out += little ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t c : text) {
        const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
        out += little ? std::string{lo, hi} : std::string{hi, lo};
    }
    return out;
}

}  // namespace

TEST(XmlReader, DetectsEncodingFromFirstBytes)
{
    const std::u16string doc = u"<root><t>h\u00e9llo \u20ac</t></root>";
    const std::string utf8 = "<root><t>h\xC3\xA9llo \xE2\x82\xAC</t></root>";
    struct TCase {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"utf-8", utf8},
        {"utf-8 with byte-order mark", "\xEF\xBB\xBF" + utf8},
        {"utf-8 with declaration naming another encoding", "<?xml version=\"1.0\" encoding=\"latin1\"?>" + utf8},
        {"utf-16le with byte-order mark", Utf16(doc, true, true)},
        {"utf-16be with byte-order mark", Utf16(doc, false, true)},
        {"utf-16le without mark", Utf16(doc, true, false)},
        {"utf-16be without mark", Utf16(doc, false, false)},
    };
    for (const TCase& c : cases) EXPECT_EQ(TextOfT(c.bytes), u"h\u00e9llo \u20ac") << c.name;
}

TEST(XmlReader, EmptyPartHasNoElementsButTwoBytesAreInvalid)
{
    TMemoryByteSource empty("");
    EXPECT_EQ(Trace(empty), "");
    EXPECT_ENGINE_ERROR(ReadAll("<a"), adapter_error::InvalidXml);
    EXPECT_ENGINE_ERROR(ReadAll("\xFF\xFE"), adapter_error::InvalidXml);
}

TEST(XmlReader, DecodesElementText)
{
    struct TCase {
        const char* xml;
        std::u16string text;
    } cases[] = {
        {"<t>a &amp; b &lt;c&gt; &quot;d&quot; &apos;e&apos;</t>", u"a & b <c> \"d\" 'e'"},
        {"<t>&#65;&#x42;&#x1F600;</t>", u"AB\U0001F600"},
        {"<t>a_x000D_b</t>", u"a\rb"},
        {"<t>_x005F_x0041_</t>", u"_x0041_"},
        {"<t>_x41_ _x004g_ _X0041_ __x0041_</t>", u"_x41_ _x004g_ _X0041_ _A"},
        {"<t>_x00e9_</t>", u"\u00e9"},
        {"<t>a\r\nb\rc\nd</t>", u"a\nb\nc\nd"},
        {"<t><![CDATA[<b>&amp;]]]></t>", u"<b>&amp;]"},
        {"<t>a<!-- note -->b<?pi x?>c</t>", u"abc"},
        {"<t>  both ends  </t>", u"  both ends  "},
        {"<t/>", u""},
        {"<t></t>", u""},
    };
    for (const TCase& c : cases) EXPECT_EQ(TextOfT(std::string("<r>") + c.xml + "</r>"), c.text) << c.xml;
}

TEST(XmlReader, ReportsMalformedInputByNumber)
{
    std::string deep;
    for (int i = 0; i < 10000; ++i) deep += "<a>";
    std::string flood = "<a";
    for (int i = 0; i < 5000; ++i) flood += " x" + std::to_string(i) + "=\"1\"";
    flood += "/>";
    struct TCase {
        const char* name;
        std::string xml;
        int error;
    } cases[] = {
        {"document type", "<!DOCTYPE r [<!ENTITY e 'x'>]><r/>", adapter_error::InvalidXml},
        {"half comment opener", "<r><!-x--></r>", adapter_error::InvalidXml},
        {"double dash inside comment", "<r><!-- a -- b --></r>", adapter_error::InvalidXml},
        {"unknown entity", "<r><t>&nbsp;</t></r>", adapter_error::InvalidXml},
        {"entity name too long", "<r><t>&abcdefghijkl;</t></r>", adapter_error::InvalidXml},
        {"empty character reference", "<r><t>&#x;</t></r>", adapter_error::InvalidXml},
        {"reference to nothing", "<r><t>&#0;</t></r>", adapter_error::InvalidXml},
        {"child where text expected", "<r><t>a<b/></t></r>", adapter_error::InvalidXml},
        {"attribute without value", "<r a></r>", adapter_error::InvalidXml},
        {"attribute without quotes", "<r a=1></r>", adapter_error::InvalidXml},
        {"attributes not separated", "<r a=\"1\"b=\"2\"></r>", adapter_error::InvalidXml},
        {"mismatched end tag", "<r><a></b></r>", adapter_error::InvalidXml},
        {"less-than in attribute", "<r a=\"<\"/>", adapter_error::InvalidXml},
        {"10,000-deep nesting", deep, adapter_error::InvalidXml},
        {"attribute flood", flood, adapter_error::InvalidXml},
        {"ends inside an element", "<r><a>", adapter_error::EndOfXml},
        {"ends inside a tag", "<r><a b=\"", adapter_error::EndOfXml},
        {"ends inside text", "<r><t>abc", adapter_error::EndOfXml},
        {"undeclared prefix", "<x:r/>", adapter_error::NamespaceNotFound},
        {"invalid utf-8 lead byte", "<r>\xFF</r>", adapter_error::InvalidCharacters},
        {"utf-8 missing continuation", "<r><t>\xC3(</t></r>", adapter_error::InvalidCharacters},
        {"overlong utf-8", "<r>\xC0\xAF</r>", adapter_error::InvalidCharacters},
        {"utf-8 surrogate", "<r>\xED\xA0\x80</r>", adapter_error::InvalidCharacters},
        {"utf-8 cut at the end", "<r/>\xE2\x82", adapter_error::InvalidCharacters},
        {"utf-16 odd byte", Utf16(u"<r/>", true, true) + "x", adapter_error::InvalidCharacters},
        {"utf-16 lone low surrogate", Utf16(u"<r>\xDC00</r>", true, true), adapter_error::InvalidCharacters},
        {"utf-16 high surrogate at end", Utf16(u"<r/>\xD800", false, true), adapter_error::InvalidCharacters},
    };
    for (const TCase& c : cases) EXPECT_ENGINE_ERROR(ReadAll(c.xml), c.error) << c.name;
}

TEST(XmlReader, NeverSplitsAUtf8SequenceBetweenChunks)
{
    // Three-byte characters that straddle every chunk border, fed whole and one byte at a time.
    std::string xml = "<t>";
    std::u16string expected;
    while (xml.size() < 3 * TXmlStreamReader::BufferSize) {
        xml += "ab\xE2\x82\xAC\xF0\x9F\x98\x80";
        expected += u"ab\u20ac\U0001F600";
    }
    xml += "</t>";
    for (std::size_t step : {std::size_t(1), std::size_t(7), TXmlStreamReader::BufferSize}) {
        TTrickleSource source(xml, step);
        TXmlReader reader(source);
        ASSERT_TRUE(reader.Read());
        EXPECT_EQ(reader.ReadText(), expected) << "step " << step;
    }
}

TEST(XmlReader, ReadsAttributesAndNamespaces)
{
    const std::string xml = "<w:root xmlns:w=\"urn:w\" xmlns=\"urn:default\" xmlns:r=\"urn:r\">"
                            "<item a = 'one &amp; two' b=\"x_x000D_y\" r:id=\"rId7\" w:a=\"other\"/>"
                            "<r:inner xmlns:r=\"urn:inner\" r:id=\"2\"/></w:root>";
    TMemoryByteSource source(xml);
    TXmlReader reader(source);
    ASSERT_TRUE(reader.Read());
    EXPECT_EQ(reader.LocalName(), u"root");
    EXPECT_EQ(reader.Prefix(), u"w");
    EXPECT_EQ(reader.NamespaceUri(), u"urn:w");
    ASSERT_TRUE(reader.NextChild(1));
    EXPECT_EQ(reader.NamespaceUri(), u"urn:default");
    ASSERT_NE(reader.GetAttribute(u"a"), nullptr);
    EXPECT_EQ(*reader.GetAttribute(u"a"), u"one & two");
    EXPECT_EQ(*reader.GetAttribute(u"b"), u"x\ry");
    EXPECT_EQ(reader.GetAttribute(u"id"), nullptr);
    EXPECT_EQ(*reader.GetAttribute(u"id", u"urn:r"), u"rId7");
    EXPECT_EQ(*reader.GetAttribute(u"a", u"urn:w"), u"other");
    ASSERT_TRUE(reader.NextChild(1));
    EXPECT_EQ(reader.NamespaceUri(), u"urn:inner");
    EXPECT_EQ(*reader.GetAttribute(u"id", u"urn:inner"), u"2");
    EXPECT_FALSE(reader.NextChild(1));
    EXPECT_EQ(reader.LookupNamespace(u"r"), u"urn:r");  // the inner declaration went out of scope
}

TEST(XmlReader, NextChildSkipsGrandchildrenAndHandlesEmptyElements)
{
    TMemoryByteSource source(
        "<?xml version=\"1.0\"?><!-- c --><root><a><deep><deeper/></deep></a><b/><c>text</c><empty/></root>");
    TXmlReader reader(source);
    ASSERT_TRUE(reader.NextChild(0));
    std::vector<std::u16string> children;
    while (reader.NextChild(1)) {
        children.push_back(reader.LocalName());
        if (reader.LocalName() == u"empty") {
            EXPECT_FALSE(reader.NextChild(2));
        }
    }
    EXPECT_EQ(children, (std::vector<std::u16string>{u"a", u"b", u"c", u"empty"}));
    EXPECT_FALSE(reader.Read());
}

TEST(XmlReader, KeepsUnknownElementsAsSelfContainedFragments)
{
    const std::string xml =
        "<root xmlns=\"urn:main\" xmlns:x14=\"urn:x14\" xmlns:a=\"urn:a\">"
        "<ext uri=\"{A&amp;B}\" xmlns:own=\"urn:own\"><x14:thing a:v=\"1\">\r\n\t<own:z/>_x0041_ &amp;</x14:thing>"
        "</ext><x14:solo note=\"l1&#10;_x005F_x0041_\t&quot;\"/><after/></root>";
    TMemoryByteSource source(xml);
    TXmlReader reader(source);
    ASSERT_TRUE(reader.NextChild(0));
    ASSERT_TRUE(reader.NextChild(1));
    EXPECT_EQ(Utf8(reader.ReadOuterXml()),
              "<ext xmlns:x14=\"urn:x14\" xmlns:a=\"urn:a\" uri = \"{A&amp;B}\" xmlns:own = \"urn:own\">"
              "<x14:thing a:v=\"1\">\r\n\t<own:z/>_x0041_ &amp;</x14:thing></ext>");
    ASSERT_TRUE(reader.NextChild(1));
    EXPECT_EQ(Utf8(reader.ReadOuterXml()),
              "<x14:solo xmlns:x14=\"urn:x14\" note = \"l1&#xA;_x005F_x0041_\t&quot;\" />");
    ASSERT_TRUE(reader.NextChild(1));
    EXPECT_EQ(reader.LocalName(), u"after");
}

TEST(XmlReader, AFragmentCutByTheEndOfThePartFailsCleanly)
{
    // Found by fuzzing: the part ends while an unknown element is being kept.
    TMemoryByteSource source("<mcquire><x:c r=\"A1\" s=' 1 '><v>1tp://schemas.o<mc:AlturnateCopehoice ");
    TXmlReader reader(source);
    ASSERT_TRUE(reader.Read());
    EXPECT_EQ(varnex::testing::EngineErrorOf([&] { reader.ReadOuterXml(); }), adapter_error::EndOfXml);
    EXPECT_EQ(varnex::testing::EngineErrorOf([&] { reader.Read(); }), adapter_error::EndOfXml);
}
