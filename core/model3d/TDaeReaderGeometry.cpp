// The geometry pass: every primitive element of every mesh of the first geometry library becomes
// one single-indexed engine mesh.

#include "core/base/Log.h"
#include "core/model3d/ContainerNames.h"
#include "core/model3d/DaeValueReaders.h"
#include "core/model3d/TDaeReader.h"
#include "core/model3d/TMeshImpl.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <tinyxml.h>
#include <unordered_map>

namespace HV50
{

namespace
{

// The draw cache takes at most this many vertices per array.
constexpr std::size_t kMaxVertices = 65535;
// The key part of an input the primitive lacks.
constexpr std::int32_t kNoInput = INT_MIN;

// Ties an element name to the primitive type number that the index counting and the finished mesh
// use.
struct TPrimitiveKind
{
    const char* element;
    std::int32_t primitiveType;
};

// The order of this table is the order in which meshes are made: a mesh's triangles come before
// its strips even when the document lists the strips first.
constexpr TPrimitiveKind kPrimitiveKinds[] = {
    {"triangles", 4}, {"trifans", 6}, {"tristrips", 5}, {"lines", 2}, {"linestrips", 3},
};

// One input of a primitive: where its index sits in a tuple and what it reads.
struct TInputSlot
{
    // May be null while the offset is set: the input exists but its source was not found. Its
    // indices are then not range-checked and its components read as 0.
    const TDaeAccessor* accessor = nullptr;
    // Stays -1 when the primitive has no such input.
    int offset = -1;

    bool Present() const { return offset >= 0; }
};

// Two corners share one engine vertex exactly when all three indices agree. The attribute is the
// index of the normal or of the colour, since a vertex holds one or the other.
struct TVertexKey
{
    std::int32_t position;
    std::int32_t attribute;
    std::int32_t texture;

    bool operator==(const TVertexKey&) const = default;
};

struct TVertexKeyHash
{
    // Each index passes through a 32-bit unsigned cast, so the negative marker of an absent input
    // does not fill the upper half with ones. The final shift brings high bits down to where a
    // hash table picks its bucket.
    std::size_t operator()(const TVertexKey& key) const
    {
        std::uint64_t h = static_cast<std::uint32_t>(key.position);
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint32_t>(key.attribute);
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint32_t>(key.texture);
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};

// The number of index values that the count attribute promises. Twelve triangles with three
// indices per corner need 3 * 3 * 12 = 108. The arithmetic is in 64 bits so that a large count can
// be compared with the limit before anything is allocated.
std::int64_t ExpectedIndexCount(std::int32_t primitiveType, std::int64_t stride, std::int64_t count)
{
    switch (primitiveType)
    {
    case 4:
        return 3 * stride * count;
    case 2:
        return 2 * stride * count;
    case 3:
        return stride * count + 1;
    default: // strips and fans
        return stride * count + 2;
    }
}

// Clamps before the cast, because converting an out-of-range float to a byte is undefined. NaN
// fails the comparison and gives 0. Fractions are cut off: 0.5 becomes 127.
std::uint8_t ColourByte(float channel)
{
    const float scaled = channel * 255.0f;
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 255.0f ? 255 : static_cast<std::uint8_t>(scaled);
}

// Component c of an element, or 0 when the accessor is missing or names fewer components.
float Component(const TDaeAccessor* accessor, std::int32_t index, int c)
{
    return accessor && c < accessor->GetComponentCount() ? accessor->GetFloat(index, c) : 0.0f;
}

// The vertical coordinate is flipped, so a stored 0.25 becomes 0.75. A source with a single
// component gives v = 0, not the flipped 1.
void FillTexture(float& u, float& v, const TDaeAccessor* accessor, std::int32_t index)
{
    u = Component(accessor, index, 0);
    v = accessor && accessor->GetComponentCount() >= 2 ? 1.0f - accessor->GetFloat(index, 1) : 0.0f;
}

// The tuples of every <p> of a strip or fan element, each <p> one whole strip or fan, unrolled
// into a triangle list of the same tuples; every other strip triangle turned over so that all
// keep the strip's winding. False when the list would pass the index limit.
bool UnrollStrips(const TiXmlElement& primitive, bool fans, std::size_t stride,
                  std::vector<std::int32_t>& triangles)
{
    for (const TiXmlElement* list = primitive.FirstChildElement("p"); list;
         list = list->NextSiblingElement("p"))
    {
        const std::vector<std::int32_t> strip = ParseDaeInts(DaeText(list));
        // The division drops an incomplete tuple at the end. Fewer than three tuples make no
        // triangle, and skipping them also keeps the unsigned "tuples - 2" below from wrapping
        // round.
        const std::size_t tuples = strip.size() / stride;
        if (tuples < 3)
            continue;
        // Tested before the triangles of this strip are appended, so the list never grows past the
        // limit.
        if (static_cast<std::int64_t>(triangles.size() + 3 * (tuples - 2) * stride) > kDaeMaxIndexValues)
            return false;
        const auto tuple = [&](std::size_t at)
        { return strip.begin() + static_cast<std::ptrdiff_t>(at * stride); };
        // A strip of tuples 0 to 4 gives (0,1,2), (2,1,3), (2,3,4): the odd triangle has its first
        // two corners swapped. A fan gives (0,1,2), (0,2,3), (0,3,4), each starting at the first
        // tuple.
        for (std::size_t k = 0; k + 2 < tuples; ++k)
        {
            const bool turned = !fans && k % 2 == 1;
            for (const std::size_t corner : {fans ? 0 : (turned ? k + 1 : k), turned ? k : k + 1, k + 2})
                triangles.insert(triangles.end(), tuple(corner),
                                 tuple(corner) + static_cast<std::ptrdiff_t>(stride));
        }
    }
    return true;
}

} // namespace

bool TDaeReader::ReadGeometries()
{
    const TiXmlElement* library = m_root.FirstChildElement("library_geometries");
    if (!library)
        return true;
    bool success = true;
    for (const TiXmlElement* geometry = library->FirstChildElement("geometry"); geometry;
         geometry = geometry->NextSiblingElement("geometry"))
    {
        const TString geometryId = DaeAttributeString(geometry, "id");
        NoteLeftOutChildren(*geometry);
        for (const TiXmlElement* mesh = geometry->FirstChildElement("mesh"); mesh;
             mesh = mesh->NextSiblingElement("mesh"))
            success &= ReadMesh(*mesh, geometryId);
    }
    return success;
}

// The sources must be stored before the vertices and primitives are read, since both find their
// accessors by source id. A primitive that fails does not stop the ones after it.
bool TDaeReader::ReadMesh(const TiXmlElement& mesh, const TString& geometryId)
{
    NoteLeftOutChildren(mesh);
    bool success = true;
    for (const TiXmlElement* source = mesh.FirstChildElement("source"); source;
         source = source->NextSiblingElement("source"))
        success &= m_sources.ReadSource(*source);

    // The last POSITION input found wins. It stays null when there is none or its source is
    // unknown, and each primitive then reports that for itself.
    const TDaeAccessor* positions = nullptr;
    for (const TiXmlElement* vertices = mesh.FirstChildElement("vertices"); vertices;
         vertices = vertices->NextSiblingElement("vertices"))
    {
        for (const TiXmlElement* input = vertices->FirstChildElement("input"); input;
             input = input->NextSiblingElement("input"))
        {
            if (DaeAttribute(input, "semantic") == "POSITION")
                positions = m_sources.FindFloatAccessor(DaeReference(DaeAttribute(input, "source")));
        }
    }

    for (const TPrimitiveKind& kind : kPrimitiveKinds)
    {
        for (const TiXmlElement* primitive = mesh.FirstChildElement(kind.element); primitive;
             primitive = primitive->NextSiblingElement(kind.element))
            success &= ReadPrimitive(*primitive, kind.primitiveType, geometryId, positions);
    }
    return success;
}

// Collects the inputs, brings the indices into one flat list, merges equal index tuples into
// vertices and stores the mesh. The mesh and its records are entered only in the last lines, so a
// return of false leaves no half-built mesh in the tables.
bool TDaeReader::ReadPrimitive(const TiXmlElement& primitive, std::int32_t primitiveType,
                               const TString& geometryId, const TDaeAccessor* positions)
{
    const TString material = DaeAttributeString(&primitive, "material");
    // Inputs may share an offset: a tuple holds one index per distinct offset, so its length is
    // the largest offset plus one.
    int stride = 0;
    TInputSlot vertex, normal, colour;
    std::map<int, TInputSlot> textureSets;
    for (const TiXmlElement* input = primitive.FirstChildElement("input"); input;
         input = input->NextSiblingElement("input"))
    {
        const std::string_view semantic = DaeAttribute(input, "semantic");
        const int offset = DaeIntAttribute(input, "offset");
        // A negative offset would read before the start of a tuple, and the upper bound keeps the
        // tuple length within the index limit.
        if (offset < 0 || offset >= kDaeMaxIndexValues)
        {
            Log(TString::Printf("TDaeReader: geometry %s: input %.*s has the offset %d", geometryId.c_str(),
                                static_cast<int>(semantic.size()), semantic.data(), offset));
            return false;
        }
        // Inputs the reader does not use count too, because their indices still take up room in
        // each tuple. Offsets 0, 1, 1 and 3 give a length of 4.
        stride = std::max(stride, offset + 1);
        const int set = DaeIntAttribute(input, "set");
        const TInputSlot slot{m_sources.FindFloatAccessor(DaeReference(DaeAttribute(input, "source"))),
                              offset};
        // The VERTEX input reads the mesh's positions directly; the source it names is not used.
        if (semantic == "VERTEX")
            vertex = TInputSlot{positions, offset};
        else if (semantic == "TEXCOORD")
            textureSets[set] = slot;
        else if (semantic == "NORMAL" && set < 1)
            normal = slot;
        else if (semantic == "COLOR" && set < 1)
            colour = slot;
    }
    if (!positions)
    {
        Log(TString("TDaeReader: geometry %s has no positions; its primitive is left out") % geometryId);
        return false;
    }
    // A vertex carries a normal or a colour, and the normal wins. This holds even when the
    // normal's source was not found, in which case the normals come out as zero.
    if (normal.Present())
        colour = TInputSlot();
    TInputSlot texture;
    // The map is ordered by set number, so the lowest set with a known source is taken. If set 0
    // names a missing source and set 1 a good one, set 1 is used.
    for (const auto& [set, slot] : textureSets)
    {
        if (slot.accessor)
        {
            texture = slot;
            break;
        }
    }
    // With neither input this is the empty colour slot, and each key gets the absent marker as its
    // attribute.
    const TInputSlot& attribute = normal.Present() ? normal : colour;

    const TiXmlElement* indexList = primitive.FirstChildElement("p");
    std::vector<std::int32_t> indices;
    // Strips and fans hold one strip or fan per <p>: several of them become one triangle list.
    if ((primitiveType == 5 || primitiveType == 6) && indexList && indexList->NextSiblingElement("p") &&
        stride > 0)
    {
        if (!UnrollStrips(primitive, primitiveType == 6, static_cast<std::size_t>(stride), indices))
        {
            Log(TString::Printf("TDaeReader: geometry %s: strips of more than %lld index values are refused",
                                geometryId.c_str(), static_cast<long long>(kDaeMaxIndexValues)));
            return false;
        }
        // The unrolled indices are already a triangle list, so the mesh must be made as one.
        primitiveType = 4;
    }
    else
    {
        // A negative count is raised to 0, which for triangles and lines ends in the message about
        // missing indices below.
        const std::int64_t expected = std::max<std::int64_t>(
            0, ExpectedIndexCount(primitiveType, stride, DaeIntAttribute(&primitive, "count")));
        if (expected > kDaeMaxIndexValues)
        {
            Log(TString::Printf("TDaeReader: geometry %s: a primitive of %lld index values is refused",
                                geometryId.c_str(), static_cast<long long>(expected)));
            return false;
        }
        indices = ParseDaeInts(DaeText(indexList));
        // Makes the list as long as the count promises: surplus values are cut off and missing
        // ones become 0. Two triangles of one index per corner with only five values written get 0
        // as their sixth index.
        indices.resize(static_cast<std::size_t>(expected), 0);
    }
    // Besides reporting an empty primitive, this keeps a zero stride away from the division below
    // and from the tuple loop, which would never advance.
    if (!indexList || indices.empty() || stride == 0)
    {
        Log(TString("TDaeReader: geometry %s has a primitive without indices") % geometryId);
        return false;
    }

    const bool coloured = colour.Present();
    std::vector<TNormalVertex> normalVertices;
    std::vector<TColorVertex> colourVertices;
    std::vector<std::uint16_t> vertexIndices;
    vertexIndices.reserve(indices.size() / static_cast<std::size_t>(stride));
    std::unordered_map<TVertexKey, std::uint16_t, TVertexKeyHash> vertexNumbers;
    // Most files make about one vertex per position: no rehashing on the way there.
    vertexNumbers.reserve(static_cast<std::size_t>(std::min<std::int64_t>(positions->GetCount(), kMaxVertices)));
    // Entry n is the source position index that vertex n was made from. FindVertexOrigins later
    // turns this around.
    std::vector<int> vertexPositions;

    // Fetches one index of the tuple and tells whether it may be used. An absent input passes with
    // the marker, and an input without an accessor passes unchecked because nothing is read
    // through it.
    const auto indexOf = [&](const TInputSlot& slot, std::size_t tuple, std::int32_t& index)
    {
        if (!slot.Present())
        {
            index = kNoInput;
            return true;
        }
        index = indices[tuple + static_cast<std::size_t>(slot.offset)];
        return !slot.accessor || (index >= 0 && index < slot.accessor->GetCount());
    };
    // The variable is the place of the tuple's first value in the list, not the tuple's number.
    // The condition stops before an incomplete tuple at the end.
    for (std::size_t tuple = 0; tuple + static_cast<std::size_t>(stride) <= indices.size();
         tuple += static_cast<std::size_t>(stride))
    {
        TVertexKey key{};
        if (!indexOf(vertex, tuple, key.position) || !indexOf(attribute, tuple, key.attribute) ||
            !indexOf(texture, tuple, key.texture))
        {
            Log(TString(
                    "TDaeReader: geometry %s has an index outside its source; its primitive is left out") %
                geometryId);
            return false;
        }
        // The size is taken before the insertion, so a new key gets the next free number and a
        // known key keeps its own. Corners A, B, C, C, B, D give the indices 0, 1, 2, 2, 1, 3 and
        // four vertices.
        const auto [entry, isNew] =
            vertexNumbers.try_emplace(key, static_cast<std::uint16_t>(vertexNumbers.size()));
        if (isNew)
        {
            // The size now includes the new vertex: the 65535th is accepted with number 65534 and
            // the next one is refused. The 16-bit cast above therefore does not wrap before this
            // test stops the loop.
            if (vertexNumbers.size() > kMaxVertices)
            {
                Log(TString::Printf(
                    "TDaeReader: geometry %s has more than %zu vertices in one primitive; it is left "
                    "out",
                    geometryId.c_str(), kMaxVertices));
                return false;
            }
            vertexPositions.push_back(key.position);
            // Only positions take the unit scale; normals and texture coordinates are stored
            // without it.
            TVec3 position(m_unitScale * Component(positions, key.position, 0),
                           m_unitScale * Component(positions, key.position, 1),
                           m_unitScale * Component(positions, key.position, 2));
            if (coloured)
            {
                TColorVertex& made = colourVertices.emplace_back();
                made.position = position;
                // Just the first three components of the colour source are read; the fourth byte
                // is a fixed 0.
                made.colour = TColor32(ColourByte(Component(colour.accessor, key.attribute, 0)),
                                       ColourByte(Component(colour.accessor, key.attribute, 1)),
                                       ColourByte(Component(colour.accessor, key.attribute, 2)), 0);
                FillTexture(made.u, made.v, texture.accessor, key.texture);
            }
            else
            {
                // A primitive with neither normals nor colours also lands here and gets zero
                // normals.
                TNormalVertex& made = normalVertices.emplace_back();
                made.position = position;
                made.normal = TVec3(Component(normal.accessor, key.attribute, 0),
                                    Component(normal.accessor, key.attribute, 1),
                                    Component(normal.accessor, key.attribute, 2));
                FillTexture(made.u, made.v, texture.accessor, key.texture);
            }
        }
        // Added for every corner, whether its vertex is new or shared, so the index list keeps the
        // order of the tuples.
        vertexIndices.push_back(entry->second);
    }

    std::shared_ptr<TMeshImpl> mesh =
        coloured
            ? std::make_shared<TMeshImpl>(geometryId, std::move(colourVertices), vertexIndices, primitiveType)
            : std::make_shared<TMeshImpl>(geometryId, std::move(normalVertices), vertexIndices,
                                          primitiveType);
    // The key is the mesh's address. The geometry record stored below holds a shared pointer to
    // the same mesh, which keeps that address from being reused while the record exists.
    m_vertexPositions[mesh.get()] = std::move(vertexPositions);
    RegisterUnderFreeName(geometryId, mesh);
    // Each primitive adds a record under the same geometry id, so a geometry with triangles and
    // lines yields two. The skeleton name and node id are still empty at this stage.
    m_geometryRecords[geometryId].push_back(TDaeMeshRecord{mesh, material, TString(), TString()});
    m_meshes.PushBack(mesh);
    return true;
}

} // namespace HV50
