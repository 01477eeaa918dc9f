#pragma once

#include "core/base/TClock.h"
#include "core/base/TString.h"
#include "core/base/TVec3.h"
#include "core/model3d/T3dAnimationInstance.h"
#include "core/model3d/TModel.h"

#include <memory>
#include <vector>

namespace HV50
{

class TContainerFile;
class TEffect;

// What the model viewer shows: the models of some scene files (a file without models shows its
// meshes as one) side by side, framed by their bounds, looping the first animation. The first look
// draws every mesh with its own effect and textures; the others put one look on every mesh.
class TViewerScene
{
public:
    enum Look
    {
        Own,
        Lit,
        Toon,
        ToonInked,
        LookCount,
    };

    // Opens the containers of the names (asset names or "::" system paths); a file that shows
    // nothing is named on stderr with the reason. False when none shows anything.
    bool Open(const std::vector<TString>& names);
    void NextLook();
    Look GetLook() const { return m_look; }
    // Loops the animation and turns the camera.
    void Update(float elapsedSeconds);
    // One frame: clears, draws every model in a row, ends the frame.
    void Draw();
    // The back buffer as a PNG; false when it cannot be read or written.
    bool SaveScreenshot(const TString& fileName) const;

private:
    // One model and what the viewer keeps of it.
    struct TShownModel
    {
        std::shared_ptr<TModel> model;
        // The effect of each mesh entry as the file gave it.
        std::vector<std::shared_ptr<TEffect>> ownEffects;
        TVec3 low;
        TVec3 high;
        // Where the row places it.
        TVec3 offset;
    };

    void AddContainer(const std::shared_ptr<TContainerFile>& container);
    void AddModel(const std::shared_ptr<TModel>& model);
    // Places the models in a row along x and frames the row.
    void Arrange();
    void ApplyLook();

    std::vector<std::shared_ptr<TContainerFile>> m_containers;
    std::vector<TShownModel> m_models;
    // The sphere around every model; the camera circles its centre.
    TVec3 m_centre;
    float m_radius = 1.0f;
    T3dAnimationInstanceList m_animations;
    std::shared_ptr<TEffect> m_lit;
    std::shared_ptr<TEffect> m_toon;
    std::shared_ptr<TEffect> m_toonInked;
    Look m_look = Own;
    float m_angle = 0.0f;
    // The animations run on the viewer's own time, which advances by at most MaxStep a frame, so
    // a stalled frame (a slow start, a loaded machine) does not jump the scene ahead.
    static constexpr float MaxStep = 1.0f / 30.0f;
    std::shared_ptr<TClock> m_clock = TClock::Create();
    float m_time = 0.0f;
};

} // namespace HV50
