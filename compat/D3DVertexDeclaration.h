#pragma once

// A vertex layout given element by element, ended by D3DDECL_END.

#include "compat/D3DResource.h"
#include "compat/D3DTypes.h"

#include <vector>

namespace HV50
{

class D3DVertexDeclaration final : public D3DResource
{
public:
    // Copies the elements up to the end marker.
    explicit D3DVertexDeclaration(const D3DVertexElement* elements);

    const std::vector<D3DVertexElement>& GetElements() const { return elements_; }
    // The first element of a usage in stream 0, or null.
    const D3DVertexElement* Find(uint8_t usage, uint8_t usageIndex) const;

private:
    std::vector<D3DVertexElement> elements_;
};

} // namespace HV50
