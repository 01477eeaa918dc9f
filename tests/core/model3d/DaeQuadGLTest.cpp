// A textured quad from a COLLADA document on the OpenGL device: the picture named by the
// document's image shows the right way up.

#include "core/assets/TAssetManager.h"
#include "core/assets/TLoader.h"
#include "core/files/XmlFile.h"
#include "core/model3d/TDaeReader.h"
#include "core/model3d/TMesh.h"
#include "core/render/PngCodec.h"
#include "core/render/TBlendMode.h"
#include "core/render/TDxTextureData.h"
#include "core/render/TRendererState.h"
#include "core/render/TSurfaceTexture.h"
#include "core/render/TTexture.h"
#include "tests/core/files/TemporaryFolder.h"
#include "tests/core/model3d/DaeTestSupport.h"
#include "tests/core/render/BackEndFixture.h"
#include "tests/core/render/RendererFixture.h"

#include <filesystem>

namespace HV50
{
namespace
{

// Written as 0xAARRGGBB with full alpha, to match the pixels once their alpha has been forced to
// FF.
constexpr std::uint32_t Red = 0xFFFF0000u, Green = 0xFF00FF00u, Blue = 0xFF0000FFu, White = 0xFFFFFFFFu;

// A square over the whole screen, white vertices, texture coordinates in COLLADA's sense (t up),
// and a lambert effect sampling the image "pic.png" without filtering.
std::string QuadDocument()
{
    // The corners run from -1 to 1, so with identity matrices they are already clip coordinates
    // and fill the target.
    const std::string positions = "-1 -1 0 1 -1 0 1 1 0 -1 1 0";
    // One colour serves all four corners, while each corner has its own texture coordinate.
    const std::string sources = DaeFloatSource("quad-col", "1 1 1", 1, 3, DaeParams("RGB")) +
                                DaeFloatSource("quad-uv", "0 0 1 0 1 1 0 1", 4, 2, DaeParams("ST"));
    // Each corner takes three numbers from <p>, by offset: position, colour, texture coordinate.
    // The 18 numbers make six corners, 0 1 2 and 0 2 3, with the colour index 0 throughout.
    const std::string triangles =
        "<triangles material=\"mat\" count=\"2\"><input semantic=\"VERTEX\" source=\"#quad-vtx\" "
        "offset=\"0\"/>"
        "<input semantic=\"COLOR\" source=\"#quad-col\" offset=\"1\"/><input semantic=\"TEXCOORD\" "
        "source=\"#quad-uv\" offset=\"2\" set=\"0\"/><p>0 0 0 1 0 1 2 0 2 0 0 0 2 0 2 3 0 3</p></triangles>";
    // The picture is reached through a chain of names: material "mat", effect "fx", "sampler",
    // "surface", image "pic" and at last the file. A break in any link leaves the effect without
    // its texture.
    return DaeDocument(
        "<library_images><image id=\"pic\"><init_from>art\\pic.png</init_from></image></library_images>"
        "<library_effects><effect id=\"fx\"><profile_COMMON><newparam sid=\"surface\"><surface type=\"2D\">"
        "<init_from>pic</init_from></surface></newparam><newparam sid=\"sampler\"><sampler2D><source>surface"
        "</source><magfilter>NEAREST</magfilter></sampler2D></newparam><technique sid=\"common\"><lambert>"
        "<diffuse><texture texture=\"sampler\" texcoord=\"uv\"/></diffuse></lambert></technique>"
        "</profile_COMMON></effect></library_effects>"
        "<library_materials><material id=\"mat\"><instance_effect "
        "url=\"#fx\"/></material></library_materials>"
        "<library_geometries>" +
        DaeGeometry("quad", positions, 4, sources, triangles) + "</library_geometries>");
}

class DaeQuadGLTest : public RendererFixture
{
protected:
    static constexpr int W = 32;
    static constexpr int H = 32;

    // The order matters: Start brings up the device that SelectFormats asks about, and the
    // renderer whose lock the loader is given.
    void SetUp() override
    {
        Start(W, H, true);
        ASSERT_TRUE(
            TDxTextureData::SelectFormats(*DeviceFramework::Instance().GetDevice(), 0, 1, D3DFMT_X8R8G8B8));
        manager = std::make_unique<TAssetManager>();
        TLoader::SetDeviceLock(&renderer->GetState().deviceLock);
        TSurfaceTexture::RegisterAssetKind();
    }
    // The loader holds a bare pointer to the renderer's lock, so it is cleared before the base
    // fixture tears the renderer down. The manager also goes first, while the device is still
    // there.
    void TearDown() override
    {
        TLoader::SetDeviceLock(nullptr);
        manager.reset();
        RendererFixture::TearDown();
    }

    // Held by pointer so that it can be made after the device and dropped before it; a plain
    // member would outlive TearDown.
    std::unique_ptr<TAssetManager> manager;
    TemporaryFolder folder;
};

TEST_F(DaeQuadGLTest, TheTexturedQuadShowsThePictureUpright)
{
    // The picture: red and green on the top row, blue and white below (BGRA bytes).
    const std::uint8_t picture[] = {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255};
    std::filesystem::create_directories(folder.Path() / "textures");
    // The document names art\pic.png, yet the file is put in textures beside it: the load below
    // succeeds only if the reader keeps the file name and looks there. The 8 is the row length,
    // two pixels of four bytes.
    ASSERT_TRUE(SavePng(("::" + (folder / "textures/pic.png")).c_str(), picture, 2, 2, 8));

    const std::string text = QuadDocument();
    TiXmlDocument document;
    ASSERT_TRUE(LoadXmlBytes(document, text.data(), text.size()));
    // The path only tells the reader where the document would lie; the XML itself comes from
    // memory.
    TDaeReader reader(("::" + (folder / "quad")).c_str(), *document.RootElement(), TString());
    ASSERT_TRUE(reader.Succeeded());
    std::shared_ptr<T3dEffect> effect;
    reader.GetMaterialEffect("mat", effect);
    ASSERT_TRUE(effect);
    const std::shared_ptr<TTexture> texture = effect->GetTexture();
    ASSERT_TRUE(texture);
    // Waiting here keeps the draw from running before the picture has arrived.
    texture->LoadAndWait();
    ASSERT_EQ(texture->GetLoadState(), TAsset::Loaded);
    // NEAREST in the document must come out as 0. With smoothing, the four texels would run into
    // each other across the quad.
    EXPECT_EQ(effect->GetTextureFilter(), 0);
    // COLLADA colours carry alpha 0: the quad is drawn opaque.
    effect->SetBlendMode(BlendOpaque);
    TMeshList& meshes = reader.GetMeshes();
    ASSERT_EQ(meshes.Size(), 1);
    const std::shared_ptr<TMesh> quad = *meshes.Begin();

    D3DDevice& device = *DeviceFramework::Instance().GetDevice();
    ASSERT_TRUE(renderer->BeginDraw());
    ASSERT_EQ(device.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
    ASSERT_TRUE(renderer->Begin3d());
    renderer->SetEffect(effect);
    // Identity matrices pass the quad's positions through unchanged.
    renderer->SetViewMatrix(TMat4());
    renderer->SetProjectionMatrix(TMat4());
    quad->Draw();
    renderer->End3d();
    renderer->EndDraw();

    std::vector<std::uint32_t> pixels = CopyBackBuffer(device, W, H);
    // Only colour is compared, so the alpha left in the back buffer is made full.
    for (std::uint32_t& pixel : pixels)
        pixel |= 0xFF000000u;
    const auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y * W + x)]; };
    // The probes sit in the middle of each quarter, at 8 and 24 of 32, away from the texel
    // borders. Top left is the corner with t = 1 and must show red, the picture's first texel; a
    // picture upside down would give blue.
    EXPECT_EQ(at(W / 4, H / 4), Red);
    EXPECT_EQ(at(3 * W / 4, H / 4), Green);
    EXPECT_EQ(at(W / 4, 3 * H / 4), Blue);
    EXPECT_EQ(at(3 * W / 4, 3 * H / 4), White);
    if (HasFailure())
        SavePng(("::" + (std::filesystem::current_path() / "DaeQuadGLTest.png").string()).c_str(),
                reinterpret_cast<const std::uint8_t*>(pixels.data()), W, H, W * 4);
}

} // namespace
} // namespace HV50
