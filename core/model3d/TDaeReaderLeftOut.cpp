// The elements of the document the reader does not read: each kind is logged once per document
// by name, so a file that shows less than its author made says why.

#include "core/base/Log.h"
#include "core/model3d/TDaeReader.h"

#include <string_view>
#include <tinyxml.h>

namespace HV50
{

namespace
{

// Tells the user which known parts of a document are dropped. A constant table pairs a parent
// element with a child element and the reason for the loss, and the reader's method holds the
// direct children of one element against it. The set m_leftOut belongs to the reader and lives on
// between calls, so a kind logged for one node stays silent for the next.
struct TLeftOutElement
{
    const char* parent;
    const char* element;
    const char* loss;
};

constexpr TLeftOutElement kLeftOutElements[] = {
    {"COLLADA", "library_cameras", "cameras are not read"},
    {"COLLADA", "library_lights", "lights are not read"},
    {"geometry", "convex_mesh", "only <mesh> geometry is read"},
    {"geometry", "spline", "only <mesh> geometry is read"},
    {"mesh", "polylist",
     "polygon lists are not read, not even of triangles; the faces must stand in <triangles>"},
    {"mesh", "polygons", "polygons are not read, not even triangles; the faces must stand in <triangles>"},
    {"controller", "morph", "morph controllers are not read"},
    {"node", "translate", "node transforms other than <matrix> are not read"},
    {"node", "rotate", "node transforms other than <matrix> are not read"},
    {"node", "scale", "node transforms other than <matrix> are not read"},
    {"node", "lookat", "node transforms other than <matrix> are not read"},
    {"node", "skew", "node transforms other than <matrix> are not read"},
    {"node", "instance_node", "instanced nodes are not read"},
    {"animation", "animation", "nested animations are not read"},
};

} // namespace

void TDaeReader::NoteLeftOutChildren(const TiXmlElement& parent)
{
    const std::string_view kind = parent.Value();
    for (const TiXmlElement* child = parent.FirstChildElement(); child; child = child->NextSiblingElement())
    {
        const std::string_view name = child->Value();
        for (const TLeftOutElement& entry : kLeftOutElements)
        {
            // The insertion stands last in the condition so that it runs only for a table match;
            // otherwise ordinary elements would fill the set. For a second rotate the name is
            // already there, emplace reports false and nothing is logged. The key leaves out the
            // parent, so rows sharing an element name would share one message.
            if (kind != entry.parent || name != entry.element || !m_leftOut.emplace(name).second)
                continue;
            Log(TString::Printf("TDaeReader: %s: <%s> is left out: %s", m_baseName.c_str(), entry.element,
                                entry.loss));
        }
    }
}

} // namespace HV50
