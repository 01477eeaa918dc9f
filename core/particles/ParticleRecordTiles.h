#pragma once

namespace HV50
{

// Moves floats between particle records that lie one after another in memory and the columns
// of a column pass, eight records at a time: eight record slices are read as rows and turned
// into eight columns (or back) by one 8 x 8 transpose, instead of one scalar move per float.
//
// Column f (first <= f <= last) lies at columns + f * columnStride; a call moves `count`
// records into or out of the first `count` floats of each column. The last tile of a count that
// is no multiple of 8 has fewer records: a load fills the column floats past count up to the
// next multiple of 8 with zeros and a store reads them, so the columns must have room for them.
// Spans of fewer than 8 floats are not tiled.
namespace ParticleRecordTiles
{

constexpr int kRecords = 8;

// Whether this processor runs the tiled moves.
bool Available();
void Load(const float* records, int stride, int count, int first, int last, float* columns, int columnStride);
void Store(float* records, int stride, int count, int first, int last, const float* columns,
           int columnStride);

} // namespace ParticleRecordTiles

} // namespace HV50
