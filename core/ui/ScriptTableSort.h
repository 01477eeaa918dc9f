#pragma once

struct lua_State;

namespace HV50
{

// Replaces table.sort of a state with the engine's own: an introsort (quicksort on the median of
// three, heapsort where the quicksort goes too deep), so that no input takes more than n log n
// comparisons, where LuaJIT's quicksort takes n² on a crafted one; and every few thousand
// comparisons it gives way to the script limits' stop (TLongCallStop). Its rules are LuaJIT's:
// raw reads and writes of t[1] .. t[#t], the comparator or `<` (metamethods included), and
// "invalid order function for sorting" when an inconsistent comparator drives a scan past its
// range. Expects the table library open.
void InstallScriptTableSort(lua_State* state);

} // namespace HV50
