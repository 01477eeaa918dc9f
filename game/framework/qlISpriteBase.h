#pragma once

namespace HV50
{

// What every framework sprite does: draw itself and its children.
class qlISpriteBase
{
public:
    virtual void Draw() = 0;
    virtual ~qlISpriteBase() = default;
};

} // namespace HV50
