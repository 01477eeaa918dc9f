#pragma once

#include "core/base/TString.h"
#include "game/framework/qlCColourKV.h"
#include "game/framework/qlPoint.h"
#include "game/framework/qlV3d.h"

#include <cstdint>
#include <memory>

namespace HV50
{

class IPickableObjectOwner;
class qlISprite;
class qlITexture;

// One layer of a scene picture (or a mini-game tile): its sprite, name, sub-scene, act and state.
// The owner places, hit-tests, clicks, draws, saves and restores every object through the virtual
// operations below without knowing its kind; the kinds override some of them.
class qlCPickableObject
{
public:
    // A name containing "act" begins with its act segment, which is split off into the act tag.
    qlCPickableObject(const TString& layerName, IPickableObjectOwner* owner, std::uint16_t subScene);

    // The kinds keep this order of virtual operations and add theirs after Activate.
    virtual bool MatchesLayerName(const TString& layerName);
    // Carries the state of an object of the same class over to this one.
    virtual void CopyState(const qlCPickableObject& other);
    // Reads this object's record from text and cuts it out; a missing or malformed record
    // changes nothing.
    virtual void LoadState(TString& text);
    // Appends the record without its "End" (the owner adds it).
    virtual void SaveState(TString& text);
    virtual bool HitTest(qlPoint* point, int alphaThreshold);
    // Places the object into parentSprite when it belongs to the act and the current sub-scene.
    virtual bool OnPick(const std::shared_ptr<qlISprite>& parentSprite, bool force, const TString& actName);
    // Whether it belongs in the find list.
    virtual bool IsListItem();
    virtual void PlayFoundSound();
    virtual ~qlCPickableObject() = default;
    virtual TString GetListName();
    // Whether the owner may clear active when it is found or belongs to another act.
    virtual bool CanDeactivate();
    // Whether it is something to find (hints may point at it).
    virtual bool IsFindable();
    // The click action; true means picked.
    virtual bool MarkFound(qlPoint* point);
    virtual bool IsInCurrentSubScene();
    // The per-frame overlay, called while not found.
    virtual void Activate();

    qlCPickableObject(const qlCPickableObject&) = delete;
    qlCPickableObject& operator=(const qlCPickableObject&) = delete;

    // An empty act tag matches every act.
    bool MatchesAct(const TString& actName) const;
    // The sprite operations below expect a sprite.
    qlV3d GetSpritePosition();
    // Compares x and y exactly; z is ignored.
    bool IsAtStartPosition();
    std::shared_ptr<qlITexture> GetSpriteTexture();
    qlCColourKV GetSpriteColour();
    void SetSpriteColour(const qlCColourKV& colour);
    void SetSpriteScale(float scale);
    // Turns the sprite; a full turn either way comes back to 0.
    void Rotate(float angle);
    // Sets the turn outright, on the sprite too when there is one.
    void SetRotation(float angle);

    const std::shared_ptr<qlISprite>& GetSprite() const { return m_sprite; }
    void SetSprite(std::shared_ptr<qlISprite> sprite) { m_sprite = std::move(sprite); }
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsFound() const { return m_found; }
    void SetFound(bool found) { m_found = found; }
    bool IsActive() const { return m_active; }
    void SetActive(bool active) { m_active = active; }
    float GetRotation() const { return m_rotation; }
    IPickableObjectOwner* GetOwner() const { return m_owner; }
    const qlV3d& GetStartPosition() const { return m_startPosition; }
    void SetStartPosition(const qlV3d& position) { m_startPosition = position; }
    std::uint16_t GetSubScene() const { return m_subScene; }
    const TString& GetActTag() const { return m_actTag; }
    const TString& GetName() const { return m_name; }

protected:
    void AddSpriteTo(const std::shared_ptr<qlISprite>& parentSprite);

private:
    std::shared_ptr<qlISprite> m_sprite;
    bool m_enabled = false;
    bool m_found = false;
    bool m_active = true;
    // 32-bit on purpose: four quarter turns of 1.5707964f come back to exactly 0.
    float m_rotation = 0.0f;
    IPickableObjectOwner* m_owner;
    qlV3d m_startPosition;
    std::uint16_t m_subScene;
    TString m_actTag;
    TString m_name;
    TString m_listName;
};

} // namespace HV50
