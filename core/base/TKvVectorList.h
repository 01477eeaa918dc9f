/*
 * Keeps a list in a std::vector and gives out iterators that hold the list's address and an index,
 * not a pointer into the array. Reading through an iterator goes back to the list, which looks the
 * index up in the array as it is at that moment. Insert and Erase work the other way: they recover
 * the index from the iterator's position object before touching the array. Iterators do not own
 * the list, so it must outlive them, and after an insertion or removal in front of one its index
 * names a different element.
 */
#pragma once

#include "core/base/TKvList.h"

#include <cassert>
#include <cstddef>
#include <memory>
#include <vector>

namespace HV50 {

template <typename T>
class TKvVectorList;

// Forward position: the index of the current element (the size stands for End).
template <typename T>
class TKvVectorListIter final : public TKvList<T>::TIteratorData {
public:
    using TIteratorData = typename TKvList<T>::TIteratorData;

    TKvVectorListIter(TKvVectorList<T>* owner, std::ptrdiff_t position) : m_owner(owner), m_position(position) {}

    std::unique_ptr<TIteratorData> Clone() const override {
        return std::make_unique<TKvVectorListIter>(m_owner, m_position);
    }
    T& Get() override { return m_owner->At(m_position); }
    const T& Get() const override { return m_owner->At(m_position); }
    // Steps are not range-checked. An index that has left the list is caught later, by the assert
    // in At or by the bounds tests in Insert and Erase.
    void Next() override { ++m_position; }
    void Prev() override { --m_position; }
    bool Equals(const TIteratorData& other) const override {
        // The cast gives null for a reverse position, so a forward and a reverse iterator are
        // unequal even at the same index.
        const auto* same = dynamic_cast<const TKvVectorListIter*>(&other);
        return same && same->m_owner == m_owner && same->m_position == m_position;
    }

    TKvVectorList<T>* Owner() const { return m_owner; }
    std::ptrdiff_t Position() const { return m_position; }

private:
    TKvVectorList<T>* m_owner;
    std::ptrdiff_t m_position;
};

// Reverse position: the index of the current element (-1 stands for REnd).
template <typename T>
class TKvVectorListReverseIter final : public TKvList<T>::TIteratorData {
public:
    using TIteratorData = typename TKvList<T>::TIteratorData;

    TKvVectorListReverseIter(TKvVectorList<T>* owner, std::ptrdiff_t position)
        : m_owner(owner), m_position(position) {}

    std::unique_ptr<TIteratorData> Clone() const override {
        return std::make_unique<TKvVectorListReverseIter>(m_owner, m_position);
    }
    T& Get() override { return m_owner->At(m_position); }
    const T& Get() const override { return m_owner->At(m_position); }
    // In a list of three, RBegin holds 2 and three steps bring it to -1, the REnd index.
    void Next() override { --m_position; }
    void Prev() override { ++m_position; }
    bool Equals(const TIteratorData& other) const override {
        const auto* same = dynamic_cast<const TKvVectorListReverseIter*>(&other);
        return same && same->m_owner == m_owner && same->m_position == m_position;
    }

private:
    TKvVectorList<T>* m_owner;
    std::ptrdiff_t m_position;
};

// A list over one contiguous array. It has no cheap front operations and no sort:
// PushFront, PopFront and Sort answer false and change nothing. Its iterators hold an
// index, so they survive growth of the array.
template <typename T>
class TKvVectorList : public TKvList<T> {
public:
    using typename TKvList<T>::iterator;
    using typename TKvList<T>::const_iterator;

    TKvVectorList() = default;
    // A copy gets its own array. Iterators made by the source still point to the source, so the
    // copy's Insert and Erase refuse them.
    TKvVectorList(const TKvVectorList&) = default;
    TKvVectorList& operator=(const TKvVectorList&) = default;
    ~TKvVectorList() override = default;

    iterator Begin() override { return Forward<iterator>(0); }
    const_iterator Begin() const override { return Forward<const_iterator>(0); }
    iterator End() override { return Forward<iterator>(Count()); }
    const_iterator End() const override { return Forward<const_iterator>(Count()); }
    // For an empty list this is 0 - 1 = -1, equal to REnd, so a reverse walk ends before its first
    // element.
    iterator RBegin() override { return Reverse<iterator>(Count() - 1); }
    const_iterator RBegin() const override { return Reverse<const_iterator>(Count() - 1); }
    iterator REnd() override { return Reverse<iterator>(-1); }
    const_iterator REnd() const override { return Reverse<const_iterator>(-1); }

    bool Insert(const iterator& position, const T& value) override {
        const std::ptrdiff_t index = OwnPosition(position);
        // An index equal to the count is End and is accepted here, unlike in Erase. With 10, 20,
        // 30 stored, index 1 puts the value between 10 and 20, and index 3 puts it after 30.
        if (index < 0 || index > Count()) {
            return false;
        }
        m_items.insert(m_items.begin() + index, value);
        return true;
    }
    bool IsEmpty() const override { return m_items.empty(); }
    bool PushBack(const T& value) override {
        // The value may refer to an element of this same array, as when Append is given its own
        // list; std::vector keeps such a push valid even if it reallocates.
        m_items.push_back(value);
        return true;
    }
    bool PushFront(const T&) override { return false; }
    bool PopBack() override {
        // Calling pop_back on an empty vector is undefined, hence the test. The answer is still
        // true, because the operation is supported and there was simply nothing to remove.
        if (!m_items.empty()) {
            m_items.pop_back();
        }
        return true;
    }
    bool PopFront() override { return false; }
    bool Erase(const iterator& position) override {
        const std::ptrdiff_t index = OwnPosition(position);
        // Foreign and reverse iterators arrive as -1 and fail the first test; End equals the count
        // and fails the second.
        if (index < 0 || index >= Count()) {
            return false;
        }
        m_items.erase(m_items.begin() + index);
        return true;
    }
    bool Clear() override {
        m_items.clear();
        return true;
    }
    bool Sort() override { return false; }
    int Size() const override { return static_cast<int>(m_items.size()); }
    bool IsVectorBacked() const override { return true; }

private:
    // The position classes need the private At to turn their index into an element.
    friend class TKvVectorListIter<T>;
    friend class TKvVectorListReverseIter<T>;

    T& At(std::ptrdiff_t index) {
        // The index must name an existing element; the assert checks this only in builds that do
        // not define NDEBUG.
        assert(index >= 0 && index < Count() && "dereferenced the end of a list");
        return m_items[static_cast<std::size_t>(index)];
    }

    // Signed, so that subtracting 1 from an empty list's count gives -1 and comparisons with
    // negative indexes work.
    std::ptrdiff_t Count() const { return static_cast<std::ptrdiff_t>(m_items.size()); }

    // Iterators of a const list share the index type; they hand out only const elements.
    TKvVectorList* Self() const { return const_cast<TKvVectorList*>(this); }

    template <typename Iterator>
    Iterator Forward(std::ptrdiff_t index) const {
        return Iterator(std::make_unique<TKvVectorListIter<T>>(Self(), index));
    }
    template <typename Iterator>
    Iterator Reverse(std::ptrdiff_t index) const {
        return Iterator(std::make_unique<TKvVectorListReverseIter<T>>(Self(), index));
    }

    // The index of a forward iterator of this list, or -1 for any other iterator.
    std::ptrdiff_t OwnPosition(const iterator& position) const {
        const auto* at = dynamic_cast<const TKvVectorListIter<T>*>(&position.Data());
        return at && at->Owner() == this ? at->Position() : -1;
    }

    // T cannot be bool: std::vector<bool> packs its elements and has no bool& for At to return.
    std::vector<T> m_items;
};

}  // namespace HV50
