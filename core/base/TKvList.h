#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace HV50 {

// The engine's abstract sequence: code walks, fills and empties a list without knowing
// how it is stored. Iterators are polymorphic too; each owns a position object made by
// its list. The bool results say whether the list supports the operation (and, for
// Insert and Erase, whether the iterator was a valid position in this list).
template <typename T>
class TKvList {
public:
    // One position inside one list; every list implementation supplies its own kinds.
    class TIteratorData {
    public:
        virtual ~TIteratorData() = default;
        virtual std::unique_ptr<TIteratorData> Clone() const = 0;
        virtual T& Get() = 0;
        virtual const T& Get() const = 0;
        // For a reverse iterator Next steps toward the front.
        virtual void Next() = 0;
        virtual void Prev() = 0;
        // Same list, same kind of iterator and same position.
        virtual bool Equals(const TIteratorData& other) const = 0;
    };

    template <bool IsConst>
    class TIterator {
    public:
        using Reference = std::conditional_t<IsConst, const T&, T&>;
        using Pointer = std::conditional_t<IsConst, const T*, T*>;

        explicit TIterator(std::unique_ptr<TIteratorData> data) : m_data(std::move(data)) {}
        TIterator(const TIterator& other) : m_data(other.m_data ? other.m_data->Clone() : nullptr) {}
        TIterator(TIterator&&) noexcept = default;
        TIterator& operator=(const TIterator& other) {
            if (this != &other) {
                m_data = other.m_data ? other.m_data->Clone() : nullptr;
            }
            return *this;
        }
        TIterator& operator=(TIterator&&) noexcept = default;
        ~TIterator() = default;

        // A mutable iterator can always be read as a constant one.
        operator TIterator<true>() const
            requires(!IsConst)
        {
            return TIterator<true>(m_data->Clone());
        }

        Reference operator*() const { return Access(); }
        Pointer operator->() const { return &Access(); }
        TIterator& operator++() {
            m_data->Next();
            return *this;
        }
        TIterator& operator--() {
            m_data->Prev();
            return *this;
        }
        bool operator==(const TIterator& other) const { return m_data->Equals(*other.m_data); }

        // Lists look at the position to check that an iterator is one of theirs.
        const TIteratorData& Data() const { return *m_data; }

    private:
        Reference Access() const {
            if constexpr (IsConst) {
                return std::as_const(*m_data).Get();
            } else {
                return m_data->Get();
            }
        }

        std::unique_ptr<TIteratorData> m_data;
    };

    using iterator = TIterator<false>;
    using const_iterator = TIterator<true>;

    virtual ~TKvList() = default;

    // The first and last element; an empty list gives a default value.
    T Front() const {
        if (IsEmpty()) {
            return T{};
        }
        return *Begin();
    }
    T Back() const {
        if (IsEmpty()) {
            return T{};
        }
        const_iterator last = End();
        --last;
        return *last;
    }

    virtual iterator Begin() = 0;
    virtual const_iterator Begin() const = 0;
    virtual iterator End() = 0;
    virtual const_iterator End() const = 0;
    virtual iterator RBegin() = 0;
    virtual const_iterator RBegin() const = 0;
    virtual iterator REnd() = 0;
    virtual const_iterator REnd() const = 0;

    // Inserts before a forward iterator of this list; End appends.
    virtual bool Insert(const iterator& position, const T& value) = 0;
    virtual bool IsEmpty() const = 0;
    virtual bool PushBack(const T& value) = 0;
    virtual bool PushFront(const T& value) = 0;
    virtual bool PopBack() = 0;
    virtual bool PopFront() = 0;
    // Removes the element at a forward iterator of this list; End is refused.
    virtual bool Erase(const iterator& position) = 0;
    virtual bool Clear() = 0;
    // Orders the elements with T's < and keeps equal elements in their order.
    virtual bool Sort() = 0;

    // Pushes every element of another list, in order, onto the end of this one. The count
    // is taken first, so a list appended to itself doubles once.
    bool Append(const TKvList& other) {
        const int count = other.Size();
        const_iterator source = other.Begin();
        for (int i = 0; i < count; ++i, ++source) {
            if (!PushBack(*source)) {
                return false;
            }
        }
        return true;
    }

    virtual int Size() const = 0;
    virtual bool IsVectorBacked() const = 0;

protected:
    TKvList() = default;
    TKvList(const TKvList&) = default;
    TKvList& operator=(const TKvList&) = default;
};

}  // namespace HV50
