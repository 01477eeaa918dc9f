/*
 * Checks which device calls TRendererImpl makes, by driving it against a recording device that
 * keeps each call as a line of text. A test sets pending state, commits it with ApplyState or a
 * draw, and compares the recorded lines; ClearCalls in between separates what a later commit sends
 * from what came before. The numbers in the expected lines are Direct3D 9 constants. The last test
 * covers ReportDxError and its hook without a renderer, passing results through file-level
 * variables.
 */
#include "core/base/ReportDxError.h"
#include "core/render/TBlendMode.h"
#include "core/render/TVertexArray.h"
#include "tests/core/render/BackEndFixture.h"
#include "tests/core/render/LogCapture.h"

#include <algorithm>
#include <cctype>
#include <gmock/gmock.h>
#include <string>
#include <vector>

namespace HV50
{

namespace
{

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The calls whose line starts with one of the prefixes, in order.
std::vector<std::string> CallsStartingWith(const D3DRecordingDevice& device,
                                           std::vector<std::string> prefixes)
{
    // Order follows the recording, not the prefix list. A call that matches two prefixes is listed
    // twice, so the prefixes should not overlap.
    std::vector<std::string> found;
    for (const std::string& call : device.GetCalls())
        for (const std::string& prefix : prefixes)
            if (call.rfind(prefix, 0) == 0)
                found.push_back(call);
    return found;
}

// The value last sent for a render state, or -1 when none was sent.
long LastRenderState(const D3DRecordingDevice& device, std::uint32_t state)
{
    // The comma and space close the number, so asking for state 20 does not match state 207. stol
    // then stops at the closing bracket.
    const std::string prefix = "SetRenderState(" + std::to_string(state) + ", ";
    long value = -1;
    for (const std::string& call : device.GetCalls())
        if (call.rfind(prefix, 0) == 0)
            value = std::stol(call.substr(prefix.size()));
    return value;
}

// Gives many kinds of state a value at once, so that a commit after the first shows which of them
// are sent again.
void SetEveryState(TRendererImpl& impl, const std::shared_ptr<TTexture>& texture)
{
    impl.SetTexture(texture);
    impl.SetShadeMode(2);
    impl.SetBlendMode(BlendAlpha);
    impl.SetTextureFilter(1);
    impl.SetTextureAddressMode(1, 2, 0);
    impl.SetCullMode(3);
    impl.SetDepthTest(true);
    impl.SetDepthWrite(false);
    impl.SetWriteAlpha(true);
    impl.SetBlendSourceAlpha(false);
    impl.SetAlphaTestRef(1);
    impl.SetAmbientColor(0.2f, 0.4f, 0.6f, 1.0f);
    TMaterial material;
    material.diffuse = TColor(1.0f, 0.5f, 0.25f, 1.0f);
    impl.SetMaterial(material);
    impl.SetLight(1, TLight());
}

} // namespace

TEST_F(RecordingBackEndTest, ASecondIdenticalCommitSendsNothing)
{
    SetEveryState(*impl, MakeSurfaceTexture());
    impl->ApplyState();
    EXPECT_EQ(recorder->CountCalls("SetTexture(0, texture#"), 1u);
    EXPECT_EQ(recorder->CountCalls("SetMaterial("), 1u);
    recorder->ClearCalls();

    impl->ApplyState();
    EXPECT_THAT(recorder->GetCalls(), IsEmpty());
}

TEST_F(RecordingBackEndTest, WithNoTexturePendingOnlyTheEmptyStageZeroTextureIsSentAgain)
{
    SetEveryState(*impl, nullptr);
    impl->ApplyState();
    recorder->ClearCalls();

    impl->ApplyState();
    // An empty texture is bound again at each commit even though nothing changed; the rest of the
    // state stays filtered.
    EXPECT_THAT(recorder->GetCalls(), ElementsAre("SetTexture(0, null)"));
}

TEST_F(RecordingBackEndTest, ProxiesOfOneSourceBindItsStorageOnce)
{
    const std::shared_ptr<TTexture> page = MakeSurfaceTexture();
    const std::shared_ptr<TTexture> otherPage = MakeSurfaceTexture();
    // Both proxies lead to the storage of the same page, so switching between them must not cost a
    // binding.
    const auto first = std::make_shared<TestTexture>(page);
    const auto second = std::make_shared<TestTexture>(page);
    const auto elsewhere = std::make_shared<TestTexture>(otherPage);
    const auto notDrawable = std::make_shared<TestTexture>(static_cast<D3DBaseTexture*>(nullptr));

    struct Step
    {
        std::shared_ptr<TTexture> texture;
        size_t bindings;
    };
    // Each count depends on what the step before left bound, so the order matters. The last
    // texture has no storage and still needs one call, which replaces the old binding with null.
    const Step steps[] = {{first, 1}, {second, 0}, {first, 0}, {elsewhere, 1}, {notDrawable, 1}};
    for (const Step& step : steps)
    {
        recorder->ClearCalls();
        impl->SetTexture(step.texture);
        impl->ApplyState();
        EXPECT_EQ(recorder->CountCalls("SetTexture(0, "), step.bindings) << &step - steps;
    }
    EXPECT_EQ(recorder->GetBoundTexture(0), nullptr);
}

TEST_F(RecordingBackEndTest, ChangingOnlyBlendSourceAlphaSendsTheBlendModeAgain)
{
    impl->SetBlendMode(BlendAccumulateAlpha);
    impl->SetWriteAlpha(true);
    impl->SetBlendSourceAlpha(true);
    impl->ApplyState();
    EXPECT_EQ(LastRenderState(*recorder, D3DRS_SRCBLENDALPHA), D3DBLEND_ONE);
    recorder->ClearCalls();

    impl->SetBlendSourceAlpha(false);
    impl->ApplyState();
    // State 207 is D3DRS_SRCBLENDALPHA and 1 is D3DBLEND_ZERO: the source alpha drops out of the
    // sum. The mode is the same, so a comparison of modes alone would miss the change, and just
    // the one differing state goes out.
    EXPECT_THAT(recorder->GetCalls(), ElementsAre("SetRenderState(207, 1)"));
}

class BlendQuirkTest : public RecordingBackEndTest,
                       public ::testing::WithParamInterface<std::pair<const char*, bool>>
{
};

TEST_P(BlendQuirkTest, AccumulatingAlphaOnAQuirkCardBlendsOneToOne)
{
    const auto [description, quirk] = GetParam();
    // Must be set before the first commit that needs the card, because the result of the probe is
    // kept.
    recorder->GetAnswers().adapterDescription = description;
    impl->SetBlendMode(BlendAccumulateAlpha);
    impl->ApplyState();
    // A quirk card gets one blend for colour and alpha. The 0 must really have been sent, as
    // LastRenderState answers -1 for a state that was not.
    EXPECT_EQ(LastRenderState(*recorder, D3DRS_SEPARATEALPHABLENDENABLE), quirk ? 0 : 1);
    EXPECT_EQ(LastRenderState(*recorder, D3DRS_SRCBLEND), quirk ? D3DBLEND_ONE : D3DBLEND_SRCALPHA);
    EXPECT_EQ(LastRenderState(*recorder, D3DRS_DESTBLEND), quirk ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
    EXPECT_EQ(impl->IsRadeon9600XT() || impl->IsMirage3(), quirk);

    // The card is probed once.
    const size_t probes = recorder->CountCalls("GetAdapterIdentifier()");
    // Leaving the mode and coming back makes the second commit work out the accumulating blend
    // again, which is where a repeated probe would show.
    impl->SetBlendMode(BlendAlpha);
    impl->ApplyState();
    impl->SetBlendMode(BlendAccumulateAlpha);
    impl->ApplyState();
    EXPECT_EQ(recorder->CountCalls("GetAdapterIdentifier()"), probes);
}

INSTANTIATE_TEST_SUITE_P(Cards, BlendQuirkTest,
                         ::testing::Values(std::make_pair("ATI Radeon 9600 XT", true),
                                           std::make_pair("Matrox Mirage 3 Family", true),
                                           std::make_pair("ATI Radeon 9600 Pro", false)),
                         [](const auto& info)
                         {
                             // googletest allows no spaces in a parameter's name, so "ATI Radeon
                             // 9600 XT" becomes ATIRadeon9600XT. The names must stay distinct
                             // after this.
                             std::string name = info.param.first;
                             name.erase(
                                 std::remove_if(name.begin(), name.end(),
                                                [](char c)
                                                { return !std::isalnum(static_cast<unsigned char>(c)); }),
                                 name.end());
                             return name;
                         });

TEST_F(RecordingBackEndTest, ADisabledLightIsSwitchedOffAndNotSet)
{
    TLight off;
    off.enabled = false;
    impl->SetLight(0, TLight());
    impl->SetLight(1, off);
    impl->ApplyState();
    // The missing SetLight(1 line is the point: a disabled light costs just the call that switches
    // it off. An enabled one is switched on before its values are sent.
    EXPECT_THAT(
        CallsStartingWith(*recorder, {"LightEnable(", "SetLight("}),
        ElementsAre("LightEnable(0, 1)", ::testing::StartsWith("SetLight(0, type 3,"), "LightEnable(1, 0)"));
}

TEST_F(RecordingBackEndTest, AFailingLightEnableEndsTheCommit)
{
    LogCapture log;
    TMaterial material;
    material.power = 8.0f;
    impl->SetMaterial(material);
    // Slots 0 to 7 exist, so 8 is the first to fail. The material shows where the commit stopped,
    // because it is sent after the lights.
    impl->SetLight(8, TLight()); // the device serves eight lights
    impl->ApplyState();
    EXPECT_EQ(recorder->CountCalls("LightEnable(8, 1)"), 1u);
    EXPECT_EQ(recorder->CountCalls("SetLight(8"), 0u);
    EXPECT_EQ(recorder->CountCalls("SetMaterial("), 0u);
    EXPECT_TRUE(log.Contains("DX Error: D3DERR_INVALIDCALL")) << log.Text();

    // The failed light counts as sent; the next commit goes on to the material.
    recorder->ClearCalls();
    impl->ApplyState();
    // With "LightEnable(" among the prefixes, a retry of the failed light would break the match.
    EXPECT_THAT(CallsStartingWith(*recorder, {"LightEnable(", "SetMaterial("}),
                ElementsAre(::testing::StartsWith("SetMaterial(")));
}

TEST_F(RecordingBackEndTest, WireframeRestoresSolidFillAfterEachDraw)
{
    const TVertexNormalUv triangle[3] = {};
    impl->SetShadeMode(4);
    for (int draw = 0; draw < 2; ++draw)
        impl->Draw(D3DPT_TRIANGLELIST, TVertexArray::CreateNormalUv(triangle, 3));
    // State 8 is the fill mode, 2 for wireframe and 3 for solid; state 176 is line antialiasing.
    // Since each draw puts solid fill back, the next must ask for wireframe again, so the whole
    // sequence appears twice.
    const char* const oneDraw[] = {"SetRenderState(8, 2)", "DrawPrimitiveUP(4, 1, 32)",
                                   "SetRenderState(8, 3)", "SetRenderState(176, 0)"};
    EXPECT_THAT(
        CallsStartingWith(*recorder, {"SetRenderState(8,", "SetRenderState(176,", "DrawPrimitiveUP("}),
        ElementsAre(oneDraw[0], oneDraw[1], oneDraw[2], oneDraw[3], oneDraw[0], oneDraw[1], oneDraw[2],
                    oneDraw[3]));
}

TEST_F(RecordingBackEndTest, EachVertexFormatBindsItsLayoutAndLighting)
{
    struct Case
    {
        std::int32_t format;
        const char* fvf;
        const char* draw;
        long lighting;
    };
    // The last number in a draw line is the stride. Position, normal and uv take 12 + 12 + 8 = 32
    // bytes, position, colour and uv 12 + 4 + 8 = 24, and a position with reciprocal w adds 4 more
    // for 28.
    const Case cases[] = {{TVertexArray::NormalUv, "SetFVF(0x112)", "DrawPrimitiveUP(4, 1, 32)", 1},
                          {TVertexArray::ColorUv3d, "SetFVF(0x142)", "DrawPrimitiveUP(4, 1, 24)", 0},
                          {TVertexArray::ColorUv2d, "SetFVF(0x142)", "DrawPrimitiveUP(4, 1, 24)", 0},
                          {TVertexArray::RhwColorUv, "SetFVF(0x144)", "DrawPrimitiveUP(4, 1, 28)", 0}};
    // Three vertices of the widest layout, 32 bytes or eight floats each, so every format can read
    // its data from here.
    const float vertices[3 * 8] = {};
    for (const Case& c : cases)
    {
        recorder->ClearCalls();
        impl->Draw(D3DPT_TRIANGLELIST, TVertexArray(c.format, vertices, 3));
        EXPECT_THAT(CallsStartingWith(*recorder, {"SetPixelShader(", "SetVertexShader(", "SetFVF(", "Draw"}),
                    ElementsAre("SetPixelShader(null)", "SetVertexShader(null)", c.fvf, c.draw))
            << c.format;
        // Unchanged lighting is not sent again: the first case sends 1, the second 0, and the two
        // 2D formats stay at 0. This relies on the order of the cases.
        if (c.format <= TVertexArray::ColorUv3d) // the lighting state changes between these
        {
            EXPECT_EQ(LastRenderState(*recorder, D3DRS_LIGHTING), c.lighting) << c.format;
        }
    }
}

TEST_F(RecordingBackEndTest, ThePrimitiveCountFollowsThePrimitiveType)
{
    struct Case
    {
        std::uint32_t type;
        std::int32_t elements;
        const char* draw; // null: nothing to draw
    };
    // Lists divide and drop the rest, so 7 vertices make 2 triangles; a line strip makes n - 1
    // primitives, a triangle strip or fan n - 2. A strip of one vertex would come to -1, and a
    // count below 1 must not reach the device.
    const Case cases[] = {{D3DPT_POINTLIST, 3, "DrawPrimitiveUP(1, 3, 24)"},
                          {D3DPT_LINELIST, 5, "DrawPrimitiveUP(2, 2, 24)"},
                          {D3DPT_LINESTRIP, 5, "DrawPrimitiveUP(3, 4, 24)"},
                          {D3DPT_TRIANGLELIST, 7, "DrawPrimitiveUP(4, 2, 24)"},
                          {D3DPT_TRIANGLESTRIP, 5, "DrawPrimitiveUP(5, 3, 24)"},
                          {D3DPT_TRIANGLEFAN, 4, "DrawPrimitiveUP(6, 2, 24)"},
                          {D3DPT_TRIANGLESTRIP, 1, nullptr},
                          {D3DPT_TRIANGLELIST, 2, nullptr}};
    // Has to hold at least as many vertices as the largest element count above, which is 7.
    const TVertexColorUv vertices[8] = {};
    for (const Case& c : cases)
    {
        recorder->ClearCalls();
        impl->Draw(c.type, TVertexArray::CreateColorUv2d(vertices, c.elements));
        const std::vector<std::string> draws = CallsStartingWith(*recorder, {"Draw"});
        if (c.draw != nullptr)
            EXPECT_THAT(draws, ElementsAre(c.draw)) << c.type << " " << c.elements;
        else
            EXPECT_THAT(draws, IsEmpty()) << c.type << " " << c.elements;
    }

    // Indexed: the count comes from the indices, the vertex count from the array.
    const std::uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    recorder->ClearCalls();
    impl->DrawIndexed(D3DPT_TRIANGLELIST, TVertexArray::CreateRhwColorUv(vertices, 4), indices, 6);
    // The arguments are type, lowest index, vertex count 4, primitive count 6 / 3 = 2, the 16-bit
    // index format 101 and stride 28.
    EXPECT_THAT(CallsStartingWith(*recorder, {"Draw"}),
                ElementsAre("DrawIndexedPrimitiveUP(4, 0, 4, 2, 101, 28)"));
}

TEST_F(RecordingBackEndTest, ALostSceneStopsCommitsAndDrawsUntilTheReset)
{
    LogCapture log;
    recorder->LoseAtNextBeginScene();
    EXPECT_FALSE(impl->BeginDraw());
    EXPECT_TRUE(log.Contains("TRenderer::BeginDraw: D3DERR_DEVICELOST on BeginScene")) << log.Text();
    EXPECT_FALSE(impl->IsDeviceValid());

    recorder->ClearCalls();
    const TVertexColorUv vertices[3] = {};
    // A changed state gives ApplyState something to send, so the empty recording shows that the
    // lost device held it back.
    impl->SetBlendMode(BlendAdditive);
    impl->ApplyState();
    impl->Draw(D3DPT_TRIANGLELIST, TVertexArray::CreateColorUv2d(vertices, 3));
    EXPECT_FALSE(impl->BeginDraw());
    EXPECT_THAT(recorder->GetCalls(), IsEmpty());
}

TEST_F(RecordingBackEndTest, TextureBytesNeverGoBelowZero)
{
    EXPECT_EQ(impl->AddTextureBytes(4096), 4096);
    EXPECT_EQ(impl->AddTextureBytes(-1024), 3072);
    // 3072 - 5000 is negative and becomes 0. The next line shows that the stored total was clamped
    // too, not just the returned value: otherwise adding 16 would still give a negative number.
    EXPECT_EQ(impl->AddTextureBytes(-5000), 0);
    EXPECT_EQ(impl->AddTextureBytes(16), 16);
}

namespace
{

// The hook is a plain function without arguments, so the test passes it the log and reads its
// results through these variables.
LogCapture* hookLog = nullptr;
int hookCalls = 0;
bool errorLoggedBeforeHook = false;

// Looks at the log at the moment of the call, the one point where the order of hook and error line
// can be seen. hookLog must be set before the hook can run.
void RecordOutOfVideoMemory()
{
    ++hookCalls;
    errorLoggedBeforeHook = hookLog->Contains("DX Error");
}

} // namespace

TEST(ReportDxErrorTest, OutOfVideoMemoryCallsTheHookBeforeTheErrorLine)
{
    LogCapture log;
    hookLog = &log;
    SetOutOfVideoMemoryHook(&RecordOutOfVideoMemory);
    ReportDxError(D3DERR_OUTOFVIDEOMEMORY, "rendererimpl", 42);
    EXPECT_EQ(hookCalls, 1);
    EXPECT_FALSE(errorLoggedBeforeHook);
    EXPECT_TRUE(log.Contains("DX Error: D3DERR_OUTOFVIDEOMEMORY"));
    EXPECT_TRUE(log.Contains("(0x8876017c), File rendererimpl, Line 42")) << log.Text();

    // Another error code leaves the hook alone, so the count stays at 1.
    ReportDxError(D3DERR_INVALIDCALL, "rendererimpl", 43);
    EXPECT_EQ(hookCalls, 1);
    // Unhooks before the local log goes out of scope, so that a later error cannot reach it
    // through hookLog. The report that follows shows that running without a hook is allowed.
    SetOutOfVideoMemoryHook(nullptr);
    ReportDxError(D3DERR_OUTOFVIDEOMEMORY, "rendererimpl", 44);
    EXPECT_EQ(hookCalls, 1);
    hookLog = nullptr;
}

} // namespace HV50
