#pragma once

#include "core/base/TKvList.h"

#include <cassert>
#include <memory>

namespace HV50 {

// The links of a node; the list's sentinel head is a bare link pair without an element.
struct TKvLinkNodeBase {
    TKvLinkNodeBase* next = nullptr;
    TKvLinkNodeBase* prev = nullptr;
};

template <typename T>
struct TKvLinkNode : TKvLinkNodeBase {
    explicit TKvLinkNode(const T& element) : value(element) {}
    T value;
};

template <typename T>
class TKvLinkList;

// Forward position: the node of the current element (the head stands for End).
template <typename T>
class TKvLinkListIter final : public TKvList<T>::TIteratorData {
public:
    using TIteratorData = typename TKvList<T>::TIteratorData;

    TKvLinkListIter(TKvLinkList<T>* owner, TKvLinkNodeBase* node) : m_owner(owner), m_node(node) {}

    std::unique_ptr<TIteratorData> Clone() const override {
        return std::make_unique<TKvLinkListIter>(m_owner, m_node);
    }
    T& Get() override { return Element(); }
    const T& Get() const override { return Element(); }
    void Next() override { m_node = m_node->next; }
    void Prev() override { m_node = m_node->prev; }
    bool Equals(const TIteratorData& other) const override {
        const auto* same = dynamic_cast<const TKvLinkListIter*>(&other);
        return same && same->m_owner == m_owner && same->m_node == m_node;
    }

    TKvLinkList<T>* Owner() const { return m_owner; }
    TKvLinkNodeBase* Node() const { return m_node; }

private:
    T& Element() const {
        assert(m_node != m_owner->Head() && "dereferenced the end of a list");
        return static_cast<TKvLinkNode<T>*>(m_node)->value;
    }

    TKvLinkList<T>* m_owner;
    TKvLinkNodeBase* m_node;
};

// Reverse position: keeps the node after the current element, so that RBegin is made
// from the head and REnd from the first node.
template <typename T>
class TKvLinkListReverseIter final : public TKvList<T>::TIteratorData {
public:
    using TIteratorData = typename TKvList<T>::TIteratorData;

    TKvLinkListReverseIter(TKvLinkList<T>* owner, TKvLinkNodeBase* node) : m_owner(owner), m_node(node) {}

    std::unique_ptr<TIteratorData> Clone() const override {
        return std::make_unique<TKvLinkListReverseIter>(m_owner, m_node);
    }
    T& Get() override { return Element(); }
    const T& Get() const override { return Element(); }
    void Next() override { m_node = m_node->prev; }
    void Prev() override { m_node = m_node->next; }
    bool Equals(const TIteratorData& other) const override {
        const auto* same = dynamic_cast<const TKvLinkListReverseIter*>(&other);
        return same && same->m_owner == m_owner && same->m_node == m_node;
    }

private:
    T& Element() const {
        assert(m_node->prev != m_owner->Head() && "dereferenced the end of a list");
        return static_cast<TKvLinkNode<T>*>(m_node->prev)->value;
    }

    TKvLinkList<T>* m_owner;
    TKvLinkNodeBase* m_node;
};

// A doubly linked list around a sentinel head: the head's next is the first element and
// its prev the last; an empty list's head points to itself. Iterators stay valid until
// their own node is erased.
template <typename T>
class TKvLinkList : public TKvList<T> {
public:
    using typename TKvList<T>::iterator;
    using typename TKvList<T>::const_iterator;

    TKvLinkList() { m_head.next = m_head.prev = &m_head; }
    TKvLinkList(const TKvLinkList& other) : TKvLinkList() { this->Append(other); }
    TKvLinkList& operator=(const TKvLinkList& other) {
        if (this != &other) {
            Clear();
            this->Append(other);
        }
        return *this;
    }
    ~TKvLinkList() override { Clear(); }

    iterator Begin() override { return Forward<iterator>(m_head.next); }
    const_iterator Begin() const override { return Forward<const_iterator>(m_head.next); }
    iterator End() override { return Forward<iterator>(Head()); }
    const_iterator End() const override { return Forward<const_iterator>(Head()); }
    iterator RBegin() override { return Reverse<iterator>(Head()); }
    const_iterator RBegin() const override { return Reverse<const_iterator>(Head()); }
    iterator REnd() override { return Reverse<iterator>(m_head.next); }
    const_iterator REnd() const override { return Reverse<const_iterator>(m_head.next); }

    bool Insert(const iterator& position, const T& value) override {
        const auto* at = dynamic_cast<const TKvLinkListIter<T>*>(&position.Data());
        if (!at || at->Owner() != this) {
            return false;
        }
        LinkBefore(at->Node(), value);
        return true;
    }
    bool IsEmpty() const override { return m_count == 0; }
    bool PushBack(const T& value) override {
        LinkBefore(&m_head, value);
        return true;
    }
    bool PushFront(const T& value) override {
        LinkBefore(m_head.next, value);
        return true;
    }
    bool PopBack() override {
        if (m_count > 0) {
            Unlink(m_head.prev);
        }
        return true;
    }
    bool PopFront() override {
        if (m_count > 0) {
            Unlink(m_head.next);
        }
        return true;
    }
    bool Erase(const iterator& position) override {
        const auto* at = dynamic_cast<const TKvLinkListIter<T>*>(&position.Data());
        if (!at || at->Owner() != this || at->Node() == &m_head) {
            return false;
        }
        Unlink(at->Node());
        return true;
    }
    // Detaches every node before freeing any, so an element's destructor that looks at
    // the list finds it already empty.
    bool Clear() override {
        TKvLinkNodeBase* node = m_head.next;
        m_head.next = m_head.prev = &m_head;
        m_count = 0;
        while (node != &m_head) {
            TKvLinkNodeBase* next = node->next;
            delete static_cast<TKvLinkNode<T>*>(node);
            node = next;
        }
        return true;
    }
    // A stable merge sort that relinks the nodes; no element is copied.
    bool Sort() override {
        if (m_count < 2) {
            return true;
        }
        m_head.prev->next = nullptr;
        m_head.next = MergeSort(m_head.next, m_count);
        TKvLinkNodeBase* prev = &m_head;
        for (TKvLinkNodeBase* node = m_head.next; node; node = node->next) {
            node->prev = prev;
            prev = node;
        }
        prev->next = &m_head;
        m_head.prev = prev;
        return true;
    }
    int Size() const override { return m_count; }
    bool IsVectorBacked() const override { return false; }

private:
    friend class TKvLinkListIter<T>;
    friend class TKvLinkListReverseIter<T>;

    // Iterators of a const list share the node type; they hand out only const elements.
    TKvLinkNodeBase* Head() const { return const_cast<TKvLinkNodeBase*>(&m_head); }
    TKvLinkList* Self() const { return const_cast<TKvLinkList*>(this); }

    template <typename Iterator>
    Iterator Forward(TKvLinkNodeBase* node) const {
        return Iterator(std::make_unique<TKvLinkListIter<T>>(Self(), node));
    }
    template <typename Iterator>
    Iterator Reverse(TKvLinkNodeBase* node) const {
        return Iterator(std::make_unique<TKvLinkListReverseIter<T>>(Self(), node));
    }

    void LinkBefore(TKvLinkNodeBase* next, const T& value) {
        auto* node = new TKvLinkNode<T>(value);
        node->next = next;
        node->prev = next->prev;
        next->prev->next = node;
        next->prev = node;
        ++m_count;
    }
    void Unlink(TKvLinkNodeBase* node) {
        node->prev->next = node->next;
        node->next->prev = node->prev;
        --m_count;
        delete static_cast<TKvLinkNode<T>*>(node);
    }

    static const T& ValueOf(const TKvLinkNodeBase* node) { return static_cast<const TKvLinkNode<T>*>(node)->value; }

    // Sorts a chain of count nodes linked through next and ended by null.
    static TKvLinkNodeBase* MergeSort(TKvLinkNodeBase* first, int count) {
        if (count < 2) {
            return first;
        }
        const int leftCount = count / 2;
        TKvLinkNodeBase* leftLast = first;
        for (int i = 1; i < leftCount; ++i) {
            leftLast = leftLast->next;
        }
        TKvLinkNodeBase* right = leftLast->next;
        leftLast->next = nullptr;
        TKvLinkNodeBase* left = MergeSort(first, leftCount);
        right = MergeSort(right, count - leftCount);

        TKvLinkNodeBase merged;
        TKvLinkNodeBase* tail = &merged;
        while (left && right) {
            // Taking from the left unless the right is strictly smaller keeps the sort stable.
            if (ValueOf(right) < ValueOf(left)) {
                tail->next = right;
                right = right->next;
            } else {
                tail->next = left;
                left = left->next;
            }
            tail = tail->next;
        }
        tail->next = left ? left : right;
        return merged.next;
    }

    TKvLinkNodeBase m_head;
    int m_count = 0;
};

}  // namespace HV50
