#include "core/model3d/DaeValueReaders.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

namespace HV50
{
namespace
{

TEST(DaeValueReadersTest, NumbersAreSeparatedByAnyWhiteSpace)
{
    // Line breaks and runs of blanks separate values like single spaces; a word that is no
    // number reads 0 and the limit stops the reading.
    EXPECT_EQ(ParseDaeFloats("1 2 3", 3), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(ParseDaeFloats("1\n2   3 \n", 10), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(ParseDaeFloats("  -1.5e2 x +4", 10), (std::vector<float>{-150, 0, 4}));
    EXPECT_EQ(ParseDaeFloats("1 2 3 4", 2), (std::vector<float>{1, 2}));
    EXPECT_TRUE(ParseDaeFloats("", 5).empty());

    // Integer lists end at the first word that is no integer; a trailing blank adds nothing.
    EXPECT_EQ(ParseDaeInts(" 0 1\t2\n3 "), (std::vector<std::int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(ParseDaeInts("4 -1 five 6"), (std::vector<std::int32_t>{4, -1}));
    EXPECT_EQ(ParseDaeInts("99999999999 1"), (std::vector<std::int32_t>{}));

    // Names are read whole, however long.
    const std::vector<TString> names =
        ParseDaeNames("Hips_A  a_joint_name_longer_than_thirty_one_chars\nC", 2);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1], TString("a_joint_name_longer_than_thirty_one_chars"));
}

TEST(DaeValueReadersTest, ParameterTypesCountTheirComponents)
{
    const std::pair<const char*, int> cases[] = {
        {"float", 1}, {"Float3", 3}, {"float4x4", 16}, {"FLOAT2X3", 6}, {"int3x3", 9},
        {"name", 1},  {"IDREF", 1},  {"float7", 7},    {"unknown", 1},  {"", 1},
    };
    for (const auto& [type, components] : cases)
        EXPECT_EQ(DaeTypeComponentCount(type), components) << type;
}

TEST(DaeValueReadersTest, MatrixTextKeepsTheElementOrderAndScalesTheTranslation)
{
    const TMat4 matrix = ReadDaeMatrixText("1 0 0 100 0 1 0 200 0 0 1 300 0 0 0 1", 0.01f);
    EXPECT_FLOAT_EQ(matrix.m[0][3], 1.0f);
    EXPECT_FLOAT_EQ(matrix.m[1][3], 2.0f);
    EXPECT_FLOAT_EQ(matrix.m[2][3], 3.0f);
    EXPECT_FLOAT_EQ(matrix.m[3][3], 1.0f);

    // Fewer than sixteen numbers keep the identity's values for the rest.
    const TMat4 partial = ReadDaeMatrixText("2 5", 1.0f);
    EXPECT_FLOAT_EQ(partial.m[0][0], 2.0f);
    EXPECT_FLOAT_EQ(partial.m[0][1], 5.0f);
    EXPECT_FLOAT_EQ(partial.m[1][1], 1.0f);
    EXPECT_FLOAT_EQ(partial.m[2][3], 0.0f);
}

TEST(DaeValueReadersTest, ColoursAndShininessDefaultToZero)
{
    TiXmlDocument document;
    document.Parse("<e><diffuse><color>0.5 0.25 1</color></diffuse><empty/><shininess><float>12.5</float>"
                   "</shininess></e>");
    const TiXmlElement* root = document.RootElement();
    const TColor three = ReadDaeColour(root->FirstChildElement("diffuse"));
    EXPECT_FLOAT_EQ(three.r, 0.5f);
    EXPECT_FLOAT_EQ(three.b, 1.0f);
    EXPECT_FLOAT_EQ(three.a, 0.0f);
    const TColor none = ReadDaeColour(root->FirstChildElement("empty"));
    EXPECT_FLOAT_EQ(none.r + none.g + none.b + none.a, 0.0f);
    EXPECT_FLOAT_EQ(ReadDaeColour(nullptr).r, 0.0f);
    EXPECT_FLOAT_EQ(ReadDaeShininess(root->FirstChildElement("shininess")), 12.5f);
    EXPECT_FLOAT_EQ(ReadDaeShininess(root->FirstChildElement("empty")), 0.0f);
    EXPECT_FLOAT_EQ(ReadDaeShininess(nullptr), 0.0f);
}

} // namespace
} // namespace HV50
