/*
 * Keeps its own copy of a vertex layout, so the caller's array may go away after construction, and
 * answers lookups by usage.
 */
#include "compat/D3DVertexDeclaration.h"

namespace HV50
{

D3DVertexDeclaration::D3DVertexDeclaration(const D3DVertexElement* elements)
{
    for (const D3DVertexElement* element = elements; element->Stream != D3DDECL_END.Stream; ++element)
        elements_.push_back(*element);
}

const D3DVertexElement* D3DVertexDeclaration::Find(uint8_t usage, uint8_t usageIndex) const
{
    // The returned pointer refers into elements_, so it lasts only as long as this declaration.
    for (const D3DVertexElement& element : elements_)
        if (element.Stream == 0 && element.Usage == usage && element.UsageIndex == usageIndex)
            return &element;
    return nullptr;
}

} // namespace HV50
