/*
 * Feeds small COLLADA source elements to a TDaeSourceStore and checks what the accessors it builds
 * then return. The fixture hands several sources to one store in document order, which matters
 * because an array id read earlier is shared by later sources. Damaged input goes through a new
 * store per case, where the result of ReadSource and the line it logs are checked together, since
 * some damage is repaired and logged while other damage fails the source.
 */
#include "core/model3d/TDaeSourceStore.h"

#include "tests/core/files/FileLayerTest.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

namespace HV50
{
namespace
{

// Googletest makes a new fixture for each test, so array ids read in one test cannot hide those of
// another.
class TDaeSourceStoreTest : public FileLayerTest
{
protected:
    // Reads every `source` of the text in order; the AND of the results.
    bool ReadSources(const std::string& text)
    {
        // The extra root element is needed because the sources are siblings, and the loop below
        // walks the children of a single root.
        m_document.Parse(("<sources>" + text + "</sources>").c_str());
        EXPECT_FALSE(m_document.Error()) << m_document.ErrorDesc();
        // `&=` does not short-circuit, so the sources after a failed one are still read.
        bool success = true;
        for (const TiXmlElement* source = m_document.RootElement()->FirstChildElement("source"); source;
             source = source->NextSiblingElement("source"))
            success &= m_store.ReadSource(*source);
        return success;
    }

    TiXmlDocument m_document;
    TDaeSourceStore m_store;
};

TEST_F(TDaeSourceStoreTest, AccessorsWalkTheirParameters)
{
    // One float4x4 parameter stands for 16 components, and a parameter without a name takes up a
    // float but gives no component. A stride of 0 or none at all becomes 1.
    ASSERT_TRUE(ReadSources(
        R"(<source id="m"><float_array id="ma" count="16">1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16</float_array>
             <technique_common><accessor source="#ma" count="1" stride="16">
               <param name="TRANSFORM" type="float4x4"/></accessor></technique_common></source>
           <source id="xz"><float_array id="xza" count="6">1 2 3 4 5 6</float_array>
             <technique_common><accessor source="#xza" count="2" stride="3">
               <param name="X" type="float"/><param type="float"/><param name="Z" type="float"/>
             </accessor></technique_common></source>
           <source id="flat"><float_array id="flata" count="3">7 8 9</float_array>
             <technique_common><accessor source="#flata" count="3" stride="0">
               <param name="V" type="float"/></accessor></technique_common></source>
           <source id="nostride"><float_array id="nsa" count="2">4 5</float_array>
             <technique_common><accessor source="#nsa" count="2"><param name="V" type="Float"/>
             </accessor></technique_common></source>)"));

    const TDaeAccessor* matrix = m_store.FindFloatAccessor("m");
    ASSERT_TRUE(matrix);
    ASSERT_EQ(matrix->GetComponentCount(), 16);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(matrix->GetComponentPositions()[k], k);

    const TDaeAccessor* xz = m_store.FindFloatAccessor("xz");
    ASSERT_TRUE(xz);
    EXPECT_EQ(xz->GetComponentPositions(), (std::vector<int>{0, 2}));
    // Element 1 starts at 1 * 3 = 3, so its components at offsets 0 and 2 read array places 3 and
    // 5, the values 4 and 6.
    EXPECT_FLOAT_EQ(xz->GetFloat(1, 0), 4.0f);
    EXPECT_FLOAT_EQ(xz->GetFloat(1, 1), 6.0f);
    // Past the array or past the named components: 0.
    EXPECT_FLOAT_EQ(xz->GetFloat(2, 0), 0.0f);
    // The component index counts named parameters, so 2 is out of range here although the element
    // spans three floats.
    EXPECT_FLOAT_EQ(xz->GetFloat(0, 2), 0.0f);
    EXPECT_FLOAT_EQ(xz->GetFloat(-1, 0), 0.0f);

    ASSERT_TRUE(m_store.FindFloatAccessor("flat"));
    // Kept at 0, the stride would make each element read the first float; as 1, element 2 reads
    // the third value, 9.
    EXPECT_EQ(m_store.FindFloatAccessor("flat")->GetStride(), 1);
    EXPECT_FLOAT_EQ(m_store.FindFloatAccessor("flat")->GetFloat(2, 0), 9.0f);
    EXPECT_EQ(m_store.FindFloatAccessor("nostride")->GetStride(), 1);
}

TEST_F(TDaeSourceStoreTest, ArraysAreReadOncePerId)
{
    // The second array of the id "shared" is skipped: its accessor reads the first one. An
    // accessor naming its own source reads the array read last.
    ASSERT_TRUE(ReadSources(
        R"(<source id="a"><float_array id="shared" count="2">1 2</float_array>
             <technique_common><accessor source="#shared" count="2"><param name="V" type="float"/>
             </accessor></technique_common></source>
           <source id="b"><float_array id="shared" count="2">8 9</float_array>
             <technique_common><accessor source="#shared" count="2"><param name="V" type="float"/>
             </accessor></technique_common></source>
           <source id="self"><Name_array id="joints" count="2">Root Hips</Name_array>
             <technique_common><accessor source="#self" count="2"><param name="JOINT" type="name"/>
             </accessor></technique_common></source>)"));
    // Had the second array been taken, element 1 would read 9.
    EXPECT_FLOAT_EQ(m_store.FindFloatAccessor("b")->GetFloat(1, 0), 2.0f);
    ASSERT_TRUE(m_store.FindNameAccessor("self"));
    EXPECT_EQ(m_store.FindNameAccessor("self")->GetName(1, 0), TString("Hips"));
    EXPECT_EQ(m_store.FindNameAccessor("self")->GetName(2, 0), TString());
}

TEST_F(TDaeSourceStoreTest, DamagedArraysAndAccessorsAreBounded)
{
    // One damaged source, the result ReadSource must give for it and a part of the line it must
    // log.
    struct Case
    {
        const char* source;
        bool succeeds;
        const char* logged;
    };
    // The order matters: the check after the loop takes the last case by its index, 6.
    const Case cases[] = {
        // Short float arrays are padded with zeros.
        {R"(<source id="s"><float_array id="x" count="4">1.0 2.0</float_array></source>)", true,
         "holds 2 of its 4"},
        // A count the text cannot hold, a negative one, none at all.
        {R"(<source id="s"><float_array id="x" count="2000000000">1</float_array></source>)", false,
         "impossible count"},
        {R"(<source id="s"><int_array id="x" count="-3">1</int_array></source>)", false, "impossible count"},
        {R"(<source id="s"><float_array id="x">1</float_array></source>)", false, "impossible count"},
        // Fewer names than counted.
        {R"(<source id="s"><Name_array id="x" count="3">a b</Name_array></source>)", false,
         "holds 2 of its 3"},
        // An accessor of an unknown array.
        {R"(<source id="s"><technique_common><accessor source="#nothing" count="1"/></technique_common>
            </source>)",
         false, "reads the unknown array nothing"},
        // An accessor counting more elements than its array holds reads only those.
        {R"(<source id="s"><float_array id="x" count="2">1 2</float_array><technique_common>
            <accessor source="#x" count="1000000" stride="2"><param name="A" type="float"/></accessor>
            </technique_common></source>)",
         true, "counts 1000000 elements where its array holds 1"},
    };
    for (const Case& c : cases)
    {
        // The log keeps growing over the loop and several cases expect the same words, so each
        // search starts where the log ended before its case.
        const std::size_t logged = LogText().size();
        // The cases reuse the ids s and x, and a store reads an array id once, so a shared store
        // would skip the later arrays.
        TDaeSourceStore store;
        TiXmlDocument document;
        document.Parse(c.source);
        EXPECT_EQ(store.ReadSource(*document.RootElement()), c.succeeds) << c.source;
        EXPECT_NE(LogText().substr(logged).find(c.logged), std::string::npos) << c.source << "\n"
                                                                              << LogText();
    }
    // The last case is read again to look at the accessor itself: two floats at a stride of 2 hold
    // one element, so the count of 1000000 is cut to 1.
    TiXmlDocument document;
    document.Parse(cases[6].source);
    TDaeSourceStore store;
    store.ReadSource(*document.RootElement());
    EXPECT_EQ(store.FindFloatAccessor("s")->GetCount(), 1);
}

} // namespace
} // namespace HV50
