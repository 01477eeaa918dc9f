/*
 * Runs a particle script inside a sprite and lets that script spawn child effects through
 * CreateFx. Each sprite binds two Lua globals, CreateFx and gParent, and CreateFx reads gParent to
 * learn which sprite to attach the child to. Some particle states are shared between sprites, so
 * the globals must be pointed at the right sprite before each call into one. Draw passes the
 * sprite's position and direction to the script through the dLocus and dUp parameters.
 */
#include "game/app/TFxSprite.h"

#include "core/base/Log.h"
#include "core/ui/LuaBinding.h"
#include "core/ui/LuaRawGlobals.h"
#include "core/ui/TScript.h"
#include "game/app/TFxSpriteAnimTask.h"

#include <lua.hpp>
#include <new>

namespace HV50
{
namespace
{

constexpr char kParentMetatable[] = "HV50.FxSpriteParent";

// "gParent": a full userdata holding a weak reference to the effect sprite, so a script that
// outlives its sprite finds nothing instead of a dangling pointer.
int CollectParent(lua_State* state)
{
    using TWeak = std::weak_ptr<TFxSprite>;
    // Lua frees only the raw memory, so the weak_ptr built there by placement new needs its
    // destructor called by hand.
    static_cast<TWeak*>(lua_touserdata(state, 1))->~TWeak();
    return 0;
}

void PushParent(lua_State* state, const std::weak_ptr<TFxSprite>& sprite)
{
    new (lua_newuserdata(state, sizeof(std::weak_ptr<TFxSprite>))) std::weak_ptr<TFxSprite>(sprite);
    // True only the first time in each Lua state; later calls find the metatable already filled
    // in.
    if (luaL_newmetatable(state, kParentMetatable))
    {
        lua_pushcfunction(state, &CollectParent);
        lua_setfield(state, -2, "__gc");
        // Hidden from scripts: a finalizer of their own there would run with no limit on it.
        lua_pushboolean(state, 0);
        lua_setfield(state, -2, "__metatable");
    }
    lua_setmetatable(state, -2);
}

std::shared_ptr<TFxSprite> ReadParent(lua_State* state)
{
    GetGlobalRaw(state, "gParent");
    std::shared_ptr<TFxSprite> sprite;
    // Only our own userdata counts: a script may have put anything there.
    if (lua_getmetatable(state, -1))
    {
        luaL_getmetatable(state, kParentMetatable);
        // Here -1 is our metatable, -2 the value's own and -3 the value itself. The cast is valid
        // only once the two tables prove to be the same.
        if (lua_rawequal(state, -1, -2))
            sprite = static_cast<std::weak_ptr<TFxSprite>*>(lua_touserdata(state, -3))->lock();
        lua_pop(state, 2);
    }
    lua_pop(state, 1);
    return sprite;
}

double NumberField(lua_State* state, int table, const char* key)
{
    lua_getfield(state, table, key);
    const double value = lua_isnumber(state, -1) ? lua_tonumber(state, -1) : 0.0;
    lua_pop(state, 1);
    return value;
}

} // namespace

const void* TFxSprite::ClassId()
{
    static const char id = 0;
    return &id;
}

TFxSprite::TFxSprite(std::int32_t layer) : TSprite(layer) {}

TFxSprite::~TFxSprite() = default;

std::shared_ptr<TFxSprite> TFxSprite::Create(std::int32_t layer, const TString& spec, TFxSpriteAnimTask* task)
{
    // The shared_ptr must own the sprite before BindGlobals, which calls shared_from_this.
    std::shared_ptr<TFxSprite> sprite(new TFxSprite(layer));
    sprite->BindGlobals();
    // Shared particle states serve many sprites: each call into one points its globals here.
    TFxSprite* raw = sprite.get();
    // The hook holds a raw pointer because the sprite owns m_particles, which holds the hook; a
    // shared_ptr would keep the sprite alive for good.
    sprite->m_particles.SetBindHook(
        [raw]
        {
            if (raw->m_particles.IsSharedState())
                raw->BindGlobals();
        });
    const std::string text = spec.c_str();
    // "fire/spark" gives the folder "fire"; with no slash the whole text becomes the folder.
    sprite->m_specFolder = text.substr(0, text.find('/')).c_str();
    // The result of Load is not passed on: a sprite comes back even if its script failed to load.
    if (spec.NotEmpty())
        sprite->Load(task, spec, false);
    return sprite;
}

void TFxSprite::BindGlobals()
{
    lua_State* state = m_particles.GetScript()->GetState();
    lua_pushcfunction(state, &LuaBinding::Counted<&TFxSprite::CreateFx>);
    SetGlobalRaw(state, "CreateFx");
    PushParent(state, std::static_pointer_cast<TFxSprite>(shared_from_this()));
    SetGlobalRaw(state, "gParent");
}

bool TFxSprite::Load(TFxSpriteAnimTask* task, const TString& spec, bool restart)
{
    const std::shared_ptr<TSprite> self = shared_from_this();
    if (restart)
    {
        m_active = false;
        // The globals are bound again after the script state is set up, so the script loaded next
        // finds CreateFx and gParent.
        m_particles.SetupScriptState();
        BindGlobals();
    }
    if (spec.IsEmpty())
        return true;
    // Registered before the script loads, and by address: the particles read the members that Draw
    // updates.
    m_particles.RegisterParameter("dLocus", &m_locus);
    m_particles.RegisterParameter("dUp", &m_up);
    if (!m_particles.Load(spec))
        return false;
    // Kept only after a successful load, since Restart loads this name again.
    m_scriptName = spec;
    if (task == nullptr)
    {
        task = TFxSpriteAnimTask::GetInstance();
        if (task == nullptr)
            return false;
        task->SetInterval(TFxSpriteAnimTask::kInterval, 1);
    }
    task->Insert(std::static_pointer_cast<TFxSprite>(self));
    return true;
}

bool TFxSprite::Restart()
{
    return Load(TFxSpriteAnimTask::GetInstance(), m_scriptName, true);
}

void TFxSprite::Draw(const TDrawSpec& parentSpec, std::int32_t depth)
{
    if (!IsVisible())
        return;
    TDrawSpec combined;
    DrawSpecConcat(GetSpec(), combined, parentSpec);
    const TMat3& m = combined.transform;
    // Row 2 holds the translation. The up vector comes from row 1 with y negated, so an unrotated
    // sprite gives (0, -1).
    m_locus.SetValue(TVec2(m.m[2][0], m.m[2][1]));
    m_up.SetValue(TVec2(m.m[1][0], -m.m[1][1]));
    m_active = true;
    const std::vector<std::shared_ptr<TSprite>>& children = GetChildren();
    std::size_t next = 0;
    // Relies on children being sorted by layer: with layers -2, -1, 0 and 3, the first two are
    // drawn behind the sprite and next stays at the third. A depth of 0 draws no children, and 1
    // draws them without theirs.
    if (depth != 0)
        for (; next < children.size() && children[next]->GetLayer() < 0; ++next)
            children[next]->Draw(combined, depth - 1);
    if (GetImage())
        DrawSelf(combined);
    m_particles.Draw(&m_drawOffset);
    // Goes on from where the first loop stopped, so no child is drawn twice.
    if (depth != 0)
        for (; next < children.size(); ++next)
            children[next]->Draw(combined, depth - 1);
}

int TFxSprite::CreateFx(lua_State* state)
{
    const int top = lua_gettop(state);
    std::shared_ptr<TFxSprite> parent = ReadParent(state);
    if (!parent)
    {
        static bool reported = false;
        // Static, so the message is logged once per run, not once for each orphaned script call.
        if (!reported)
        {
            reported = true;
            Log("CreateFx: the effect sprite that runs this script is gone");
        }
        return 0;
    }
    double x = 0.0, y = 0.0, layer = 0.0;
    std::string spec;
    if (lua_istable(state, 1))
    {
        x = NumberField(state, 1, "x");
        y = NumberField(state, 1, "y");
        layer = NumberField(state, 1, "layer");
        lua_getfield(state, 1, "spec");
        if (lua_isstring(state, -1))
            spec = lua_tostring(state, -1);
        lua_pop(state, 1);
    }
    // Children load from the parent's folder: "spark" under a parent in "fire" becomes
    // "fire/spark".
    if (parent->m_specFolder.NotEmpty())
        spec = std::string(parent->m_specFolder.c_str()) + "/" + spec;
    // Converting a double outside the int range is undefined, so such a layer becomes 0. NaN fails
    // both comparisons and ends up there too.
    const auto childLayer =
        static_cast<std::int32_t>(layer > -2147483648.0 && layer < 2147483648.0 ? layer : 0.0);
    std::shared_ptr<TFxSprite> child = Create(childLayer, spec.c_str(), nullptr);
    // Row 2 of the transform places the child relative to its parent, whose transform Draw
    // combines with it.
    child->GetSpec().transform.m[2][0] = static_cast<float>(x);
    child->GetSpec().transform.m[2][1] = static_cast<float>(y);
    child->GetSpec().transform.m[2][2] = 1.0f;
    parent->AddChild(child, false);
    // Loading the child may have taken a shared state's bindings: give them back.
    parent->m_particles.Bind();
    lua_settop(state, top);
    return 0;
}

} // namespace HV50
