#pragma once

namespace HV50
{

// Moves floats between particle records that lie one after another in memory and the columns
// of a column pass, eight records at a time: eight record slices are read as rows and turned
// into eight columns (or back) by one 8 x 8 transpose, instead of one scalar move per float.
//
// Column f (first <= f <= last) lies at columns + f * columnStride; a call moves `count`
// records (a multiple of 8) into or out of the first `count` floats of each column. Spans of
// fewer than 8 floats are not tiled.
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
