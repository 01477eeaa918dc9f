#include "core/ui/ScriptTableSort.h"

#include "core/ui/LuaBinding.h"
#include "core/ui/LuaRawGlobals.h"
#include "core/ui/TLongCallStop.h"

#include <algorithm>
#include <lua.hpp>

namespace HV50
{

namespace
{

// Sorts the table at stack index 1 by the comparator at index 2 (nil: `<`).
class TIntroSort
{
public:
    explicit TIntroSort(lua_State* state, int count)
        : m_state(state), m_hasOrder(!lua_isnil(state, 2)), m_stepsPerComparison(StepsPerComparison(count)),
          m_stop(state)
    {
    }

    // Sorts t[lo] .. t[hi]; below `depthLeft` more quicksort partitions the range is heapsorted.
    void Sort(int lo, int hi, int depthLeft)
    {
        while (lo < hi)
        {
            // The median of t[lo], t[mid], t[hi] goes to mid, and the two others bound the
            // partition's scans.
            if (Precedes(hi, lo))
                Swap(lo, hi);
            if (hi - lo == 1)
                return;
            const int mid = lo + (hi - lo) / 2;
            if (Precedes(mid, lo))
                Swap(mid, lo);
            else if (Precedes(hi, mid))
                Swap(mid, hi);
            if (hi - lo == 2)
                return;
            if (depthLeft-- == 0)
            {
                HeapSort(lo, hi);
                return;
            }
            const int split = Partition(lo, hi, mid);
            // The smaller side in a nested call, so that the C stack stays within log n calls.
            if (split - lo < hi - split)
            {
                Sort(lo, split - 1, depthLeft);
                lo = split + 1;
            }
            else
            {
                Sort(split + 1, hi, depthLeft);
                hi = split - 1;
            }
        }
    }

private:
    // Whether the value at stack index `a` goes before the one at `b` (both absolute).
    bool Before(int a, int b)
    {
        if (!m_hasOrder)
        {
            m_stop.Step(m_stepsPerComparison);
            return lua_lessthan(m_state, a, b) != 0;
        }
        m_stop.Step();
        lua_pushvalue(m_state, 2);
        lua_pushvalue(m_state, a);
        lua_pushvalue(m_state, b);
        lua_call(m_state, 2, 1);
        const bool before = lua_toboolean(m_state, -1) != 0;
        lua_pop(m_state, 1);
        return before;
    }

    // Whether t[i] goes before t[j].
    bool Precedes(int i, int j)
    {
        lua_rawgeti(m_state, 1, i);
        lua_rawgeti(m_state, 1, j);
        const int top = lua_gettop(m_state);
        const bool before = Before(top - 1, top);
        lua_pop(m_state, 2);
        return before;
    }

    void Swap(int i, int j)
    {
        lua_rawgeti(m_state, 1, i);
        lua_rawgeti(m_state, 1, j);
        lua_rawseti(m_state, 1, i);
        lua_rawseti(m_state, 1, j);
    }

    // Partitions t[lo] .. t[hi] around the pivot t[mid], with t[lo] <= t[mid] <= t[hi]; returns
    // where the pivot ends. Only an inconsistent order makes a scan reach the other end.
    int Partition(int lo, int hi, int mid)
    {
        lua_rawgeti(m_state, 1, mid);
        const int pivot = lua_gettop(m_state);
        Swap(mid, hi - 1);
        int i = lo;
        int j = hi - 1;
        for (;;)
        {
            for (lua_rawgeti(m_state, 1, ++i); Before(pivot + 1, pivot); lua_rawgeti(m_state, 1, ++i))
            {
                if (i == hi)
                    InvalidOrder();
                lua_pop(m_state, 1);
            }
            lua_pop(m_state, 1);
            for (lua_rawgeti(m_state, 1, --j); Before(pivot, pivot + 1); lua_rawgeti(m_state, 1, --j))
            {
                if (j == lo)
                    InvalidOrder();
                lua_pop(m_state, 1);
            }
            lua_pop(m_state, 1);
            if (i >= j)
                break;
            Swap(i, j);
        }
        Swap(hi - 1, i);
        lua_pop(m_state, 1);
        return i;
    }

    void HeapSort(int lo, int hi)
    {
        const int count = hi - lo + 1;
        for (int root = count / 2 - 1; root >= 0; --root)
            SiftDown(lo, root, count);
        for (int last = count - 1; last > 0; --last)
        {
            Swap(lo, lo + last);
            SiftDown(lo, 0, last);
        }
    }

    // Restores the max-heap of `count` elements from t[lo] below `root`.
    void SiftDown(int lo, int root, int count)
    {
        for (int child = 2 * root + 1; child < count; child = 2 * root + 1)
        {
            if (child + 1 < count && Precedes(lo + child, lo + child + 1))
                ++child;
            if (!Precedes(lo + root, lo + child))
                return;
            Swap(lo + root, lo + child);
            root = child;
        }
    }

    // What one `<` costs at most. Strings are compared byte by byte: when t[1] is one, `<` compares
    // strings only (any other value ends the sort with an error), and no comparison takes more
    // bytes than the longest of them has. Looked at once, as no script code runs to change them.
    std::ptrdiff_t StepsPerComparison(int count)
    {
        if (m_hasOrder)
            return 1;
        std::size_t longest = 0;
        for (int i = 1; i <= count; ++i)
        {
            lua_rawgeti(m_state, 1, i);
            const bool string = lua_type(m_state, -1) == LUA_TSTRING;
            if (string)
                longest = std::max(longest, lua_objlen(m_state, -1));
            lua_pop(m_state, 1);
            if (!string && i == 1)
                break;
        }
        return 1 + static_cast<std::ptrdiff_t>(longest);
    }

    [[noreturn]] void InvalidOrder()
    {
        luaL_error(m_state, "invalid order function for sorting");
        __builtin_unreachable();
    }

    lua_State* m_state;
    bool m_hasOrder;
    std::ptrdiff_t m_stepsPerComparison;
    TLongCallStop m_stop;
};

// Twice the number of halvings of `count`: past that the quicksort has met bad pivots.
int PartitionDepthBudget(int count)
{
    int depth = 0;
    for (; count > 1; count /= 2)
        depth += 2;
    return depth;
}

int TableSort(lua_State* state)
{
    luaL_checktype(state, 1, LUA_TTABLE);
    const int count = static_cast<int>(lua_objlen(state, 1));
    if (!lua_isnoneornil(state, 2))
        luaL_checktype(state, 2, LUA_TFUNCTION);
    lua_settop(state, 2);
    TIntroSort(state, count).Sort(1, count, PartitionDepthBudget(count));
    return 0;
}

} // namespace

void InstallScriptTableSort(lua_State* state)
{
    GetGlobalRaw(state, LUA_TABLIBNAME);
    if (lua_istable(state, -1))
    {
        lua_pushstring(state, "sort");
        lua_pushcfunction(state, &LuaBinding::Counted<&TableSort>);
        lua_rawset(state, -3);
    }
    lua_pop(state, 1);
}

} // namespace HV50
