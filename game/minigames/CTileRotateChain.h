#pragma once

#include "game/adventure/CPickableObjectGame.h"

#include <cstdint>

namespace HV50
{

// The rotation chain ("GridRotateChain"): the "pick-" layers of a picture start turned by whole
// steps; a click turns a piece one step over 450 ms, and in linked mode the next piece the other
// way. Once every piece stands upright the outro conversation follows after two seconds.
class CTileRotateChain : public CPickableObjectGame
{
public:
    // A quarter turn, the step for a missing "angle".
    static constexpr float kQuarterTurn = 1.5707964f;
    static constexpr float kRadiansPerDegree = 0.017453292f;

    CTileRotateChain() = default;
    ~CTileRotateChain() override;

    static TWindow* Create();
    static const void* ClassId();
    const char* GetClassName() const override { return "CTileRotateChain"; }
    bool IsKindOf(const void* classId) const override;

    void Init(qlIWindowStyle* style) override;
    void PostChildrenInit(qlIWindowStyle* style) override;
    bool Update() override;
    void Draw() override;
    bool OnMouseDown(qlPoint* point) override;
    using CPickableObjectGame::Draw;
    using CPickableObjectGame::Init;
    using CPickableObjectGame::OnMouseDown;
    using CPickableObjectGame::PostChildrenInit;
    void RebuildScene() override;

    // The step in radians for the "angle" key in degrees: 0 is a quarter turn; a step outside
    // 1 to 360 degrees cannot scramble (no whole steps in a turn) and falls back to a quarter turn.
    static float StepForAngle(int degrees);
    // Pieces are the plain "pick-" objects, nothing derived from them.
    static bool IsPiece(const qlCPickableObject& object);
    // The first piece after the given one, wrapping to the first piece of the list.
    qlCPickableObject* PartnerOf(const qlCPickableObject& piece);
    // True when no turn runs and every piece is within one degree of upright.
    bool IsSolved();
    // Turns every piece from upright by random whole steps (linked: its partner back) until the
    // chain is not upright.
    void Scramble();

    float GetAngleStep() const { return m_angleStep; }
    bool IsLinked() const { return m_linked; }
    bool IsTurning() const { return m_goal != 0.0f; }
    std::uint32_t GetSolvedTime() const { return m_solvedTime; }

private:
    void StepAnimation();
    void TurnPair(qlCPickableObject& piece, qlCPickableObject* partner, float angle);

    float m_angleStep = kQuarterTurn;
    bool m_linked = false;
    std::uint32_t m_solvedTime = 0;
    std::uint32_t m_lastTime = 0;
    float m_turned = 0.0f;
    float m_speed = 0.0f;
    float m_lastDelta = 0.0f;
    float m_goal = 0.0f;
    qlCPickableObject* m_turningPiece = nullptr;
    qlCPickableObject* m_partnerPiece = nullptr;
};

} // namespace HV50
