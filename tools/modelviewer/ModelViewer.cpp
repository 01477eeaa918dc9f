// Shows the models of scene files, started the way enginehello starts, side by side and framed by
// their bounds. The camera circles the models, each file's first animation loops, and Space (or E)
// cycles the look: the files' own effects and textures, plain grey lit, toon-shaded, toon-shaded
// with ink outlines. Escape quits.
//
// Scene files named on the command line (absolute paths, or relative to the current folder) are
// shown in place of the "models" option. A file that shows nothing is named on stderr with the
// reason.
//
// Options on the command line ("options=a=b&c=d"):
//   models=<asset names or absolute paths, comma-separated>  default: the generated cube and strip
//   look=<0..3>                            the look to start with (0: the files' own)
//   quitframes=<n>&quitcode=<c>            end after n frames with exit code c
//   screenshot=<path>                      with quitframes: the last frame as a PNG
#include "core/base/Log.h"
#include "core/base/Settings.h"
#include "core/files/FileGate.h"
#include "core/files/LoadSettings.h"
#include "core/model3d/TContainerFile.h"
#include "core/ui/TInputEvent.h"
#include "platform/EngineMain.h"
#include "platform/ProgramArguments.h"
#include "platform/ProgramLibraries.h"
#include "platform/TPlatform.h"
#include "tools/modelviewer/SceneFileNames.h"
#include "tools/modelviewer/TViewerScene.h"

#include <string>
#include <vector>

namespace
{

using namespace HV50;

constexpr int Width = 800;
constexpr int Height = 600;
constexpr int KeyEscape = 0x1B;
constexpr int KeySpace = 0x20;
constexpr int KeyE = 'E';

TViewerScene* gScene = nullptr;
// The scene files named on the command line; the "models" setting when none is.
std::vector<TString> gFiles;
int gFrames = 0;

bool Init(const char* /*commandLine*/)
{
    // The viewer shows the files its user names, wherever they are, with the pictures they name,
    // and writes its screenshot where it is told; it runs no script.
    DisarmFileGate();
    TPlatform::GetInstance()->SetDisplayMode(Width, Height, false, false, 0);
    TContainerFile::RegisterAssetKind();
    gScene = new TViewerScene();
    const std::vector<TString> files =
        gFiles.empty() ? SceneFilesOfSetting(GetSetting("models", "models/litcube.q3d,models/bendstrip.q3d"))
                       : gFiles;
    if (!gScene->Open(files))
        LogError("ModelViewer: nothing to show");
    for (int look = GetSetting("look").ToInt(); look > 0; --look)
        gScene->NextLook();
    return true;
}

bool Message(const TInputEvent* event)
{
    if (event->type == TInputEvent::kKeyDown && (event->code == KeySpace || event->code == KeyE))
        gScene->NextLook();
    if ((event->type == TInputEvent::kKeyDown && event->code == KeyEscape) ||
        event->type == TInputEvent::kScriptTick)
        TPlatform::Exit(0);
    return true;
}

void Draw()
{
    gScene->Draw();
}

void Update(float elapsedSeconds)
{
    gScene->Update(elapsedSeconds);
    ++gFrames;
    const int quitFrames = GetSetting("quitframes").ToInt();
    if (quitFrames > 0 && gFrames == quitFrames)
    {
        const TString screenshot = GetSetting("screenshot");
        if (!screenshot.IsEmpty() && !gScene->SaveScreenshot(TString("::") + screenshot))
            Log(TString("ModelViewer: the screenshot %s could not be written") % screenshot);
        Log(TString::Printf("ModelViewer: %d frames", gFrames));
        TPlatform::Exit(GetSetting("quitcode").ToInt());
    }
}

void Shutdown()
{
    delete gScene;
    gScene = nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    // Before the settings are loaded, which moves the program into its own folder.
    gFiles = SceneFilesOfArguments(argc, argv);
    LoadLocaleLibrary();
    LoadSettings();
    SetSetting("gamename", "Model Viewer");
    SetSetting("internalname", "ModelViewer");
    SetSetting("windowtitle", "Model Viewer");
    std::string commandLine = JoinArguments(argc, argv);
    return EngineMain(commandLine.data(), &Init, &Message, &Draw, &Update, &Shutdown, false);
}
