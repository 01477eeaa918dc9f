#pragma once

#include "game/framework/qlIDrawSpec.h"

namespace HV50
{

// A view of the draw spec inside an engine sprite; valid while that sprite lives.
class qlCDrawSpecKV : public qlIDrawSpec
{
public:
    explicit qlCDrawSpecKV(TDrawSpec* spec) : m_spec(spec) {}

    void SetMirror(bool on) override;
    qlRect GetSourceRect() override;
    void SetSourceRect(std::shared_ptr<qlIDrawSpec> other) override;
    void SetSourceRect(std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height) override;
    void SetSourceRect(qlRect rect) override;
    // Writes only the diagonal of the axes; rotation parts stay.
    void SetScale(float x, float y) override;
    void SetColour(const qlCColourKV& colour) override;
    qlCColourKV GetColour() override;
    TDrawSpec* GetEngineDrawSpec() override { return m_spec; }

private:
    TDrawSpec* m_spec;
};

} // namespace HV50
